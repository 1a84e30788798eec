#pragma once

#include <cstdint>

#include <windows.h>

namespace tvl {

// Returns after `milliseconds` while the calling (UI) thread keeps dispatching its window messages, so timers
// and painting go on. Handlers run inside the wait: callers must not hold state across it that a handler could
// change. A quit request that arrives during the wait is posted again when the wait ends.
void WaitPumping(std::uint32_t milliseconds);

// The same, but returns as soon as `object` is signalled: true then, false when the time ran out or the wait
// failed. A thread that waits for another process to end stays responsive this way.
bool WaitPumpingFor(HANDLE object, std::uint32_t milliseconds);

}  // namespace tvl
