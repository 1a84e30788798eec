#include "installer/program/working_set.h"

#include <windows.h>

namespace tvl {

void TrimWorkingSet() {
  ::SetProcessWorkingSetSize(::GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
}

}  // namespace tvl
