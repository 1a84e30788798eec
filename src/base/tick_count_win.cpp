#include "base/tick_count.h"

#include <windows.h>

namespace tvl {

std::uint32_t TickNow() { return ::GetTickCount(); }

}  // namespace tvl
