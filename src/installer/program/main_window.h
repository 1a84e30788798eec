#pragma once
// The installer's main window: its class, its place and size, and its three timers.

#include <cstdint>
#include <functional>

#include <windows.h>

namespace tvl {

enum class MainTimer : UINT_PTR {
  Silent = 1,    // shrinks and hides the window in silent mode
  Progress = 2,  // moves the progress bar while the job unpacks
  Memory = 3,    // trims the working set
};

// The main window's class, by which a second start finds the first one's page.
inline constexpr wchar_t kMainWindowClass[] = L"TvlInstallMain";

inline constexpr std::uint32_t kSilentTimerMilliseconds = 10;
inline constexpr std::uint32_t kMemoryTimerMilliseconds = 10000;

// Creates the main window (503 x 353 at 50, 50, not yet visible) and registers it as the window that
// CloseInstaller hides. onCreate runs inside the window's creation, after the memory timer has started; it
// builds the wizard's page. Null when the window cannot be made.
HWND CreateMainWindow(HINSTANCE instance, std::function<void(HWND)> onCreate);

// What a tick of the progress timer does: set by whoever starts that timer (the job's progress animation). The
// window itself only owns the timer.
void SetProgressTick(void (*tick)());

// Timers of the registered main window; starting a running timer restarts it with the new period.
void StartMainTimer(MainTimer timer, std::uint32_t milliseconds);
void StopMainTimer(MainTimer timer);

}  // namespace tvl
