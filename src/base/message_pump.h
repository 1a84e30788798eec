#pragma once

#include <cstdint>

#include <windows.h>

// Dispatching the calling thread's window messages outside its message loop. Every pump here keeps a WM_QUIT it
// meets aside and posts it again when it returns: dropped, the quit would never reach the loop that waits for it
// and the process would never end.

namespace tvl {

// Dispatches the messages already queued for the calling thread, then returns.
void DispatchQueuedMessages();

// Returns after `milliseconds` while the calling (UI) thread keeps dispatching its window messages, so timers
// and painting go on. Handlers run inside the wait: callers must not hold state across it that a handler could
// change.
void WaitPumping(std::uint32_t milliseconds);

// The same, but returns as soon as `object` is signalled: true then, false when the time ran out or the wait
// failed. A thread that waits for another process to end stays responsive this way.
bool WaitPumpingFor(HANDLE object, std::uint32_t milliseconds);

}  // namespace tvl
