// Linked into every program we ship (tvl_shipped_program): the DLL search is narrowed before any other code of
// ours runs, static constructors included, so no DLL a system call loads later is looked for beside the program.

#include "base/system_library.h"

namespace {

[[gnu::constructor(101)]] void RestrictDllSearchFirst() { tvl::RestrictDllSearch(); }

}  // namespace
