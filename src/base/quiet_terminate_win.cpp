// What std::terminate does unless a program sets another handler: abort, as a C++ runtime configured without its
// verbose handler does. The runtime's verbose handler prints the type of an uncaught exception, which no window
// program of ours shows anyone, and brings the whole symbol demangler into every program. Defined here under the
// runtime's own name, the runtime's definition is never linked; like the tick-count slot, this must be linked as
// an object, not from an archive, so that the linker has it before it searches the runtime.

#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
