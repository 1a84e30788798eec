#pragma once
// Window timers whose ticks call a bound callable: the timer procedure Windows calls is one plain function, so
// each armed (window, timer id) pair is kept in a module table with the callable it runs.

#include "ui/runtime/bound_callable.h"

#include <windows.h>

#include <optional>

namespace tvl {

// Arms or re-arms the timer; the callable replaces the one the pair had. False when Windows refuses it.
bool SetWindowTimer(HWND window, UINT_PTR id, UINT periodMs, BoundCallable callable);
// Stops the timer and forgets its callable; nothing happens for a pair that is not armed.
void KillWindowTimer(HWND window, UINT_PTR id);
// The period the pair was last armed with, as asked for; none when it is not armed.
std::optional<UINT> WindowTimerPeriod(HWND window, UINT_PTR id);

}  // namespace tvl
