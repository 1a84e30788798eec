#include "base/message_pump.h"

#include "base/tick_count.h"
#include "base/unique_handle.h"

#include <windows.h>

namespace tvl {
namespace {

struct WaitableTimerTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) {
    ::CancelWaitableTimer(handle);
    ::CloseHandle(handle);
  }
};
using UniqueWaitableTimer = UniqueHandle<WaitableTimerTraits>;

// Dispatches everything queued, keeping a WM_QUIT aside until the pump's caller is done.
struct Pump {
  bool quit = false;
  WPARAM quitCode = 0;

  void dispatchAll() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit = true;
        quitCode = message.wParam;
        continue;
      }
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  // Posted only now: a quit posted inside dispatchAll's loop would be taken out again at once.
  void repostQuit() const {
    if (quit) ::PostQuitMessage(static_cast<int>(quitCode));
  }
};

UniqueWaitableTimer ArmOneShotTimer(std::uint32_t milliseconds) {
  UniqueWaitableTimer timer(::CreateWaitableTimerW(nullptr, TRUE, nullptr));
  if (!timer) return timer;
  // A negative due time is relative, in units of 100 ns.
  LARGE_INTEGER due;
  due.QuadPart = -static_cast<LONGLONG>(milliseconds) * 10000;
  if (!::SetWaitableTimer(timer.get(), &due, 0, nullptr, nullptr, FALSE)) timer.reset();
  return timer;
}

// True once the timer is signalled; false if the wait itself failed.
bool PumpUntilSignalled(HANDLE timer, Pump& pump) {
  while (true) {
    DWORD woken = ::MsgWaitForMultipleObjects(1, &timer, FALSE, INFINITE, QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0) return true;
    if (woken != WAIT_OBJECT_0 + 1) return false;
    pump.dispatchAll();
  }
}

void PumpUntil(std::uint32_t start, std::uint32_t milliseconds, Pump& pump) {
  for (std::uint32_t left = TicksLeft(start, milliseconds, TickNow()); left > 0;
       left = TicksLeft(start, milliseconds, TickNow())) {
    if (::MsgWaitForMultipleObjects(0, nullptr, FALSE, left, QS_ALLINPUT) == WAIT_OBJECT_0) pump.dispatchAll();
  }
}

}  // namespace

void DispatchQueuedMessages() {
  Pump pump;
  pump.dispatchAll();
  pump.repostQuit();
}

void WaitPumping(std::uint32_t milliseconds) {
  const std::uint32_t start = TickNow();
  Pump pump;
  // What is queued already does not wake a wait for input, when a peek has seen it: it goes first.
  pump.dispatchAll();
  bool elapsed = false;
  {
    UniqueWaitableTimer timer = ArmOneShotTimer(milliseconds);
    if (timer) elapsed = PumpUntilSignalled(timer.get(), pump);
  }
  // Without a usable timer the wait still lasts its time and still pumps.
  if (!elapsed) PumpUntil(start, milliseconds, pump);
  pump.repostQuit();
}

bool WaitPumpingFor(HANDLE object, std::uint32_t milliseconds) {
  const std::uint32_t start = TickNow();
  Pump pump;
  pump.dispatchAll();
  bool signalled = false;
  while (true) {
    DWORD woken = ::MsgWaitForMultipleObjects(1, &object, FALSE, TicksLeft(start, milliseconds, TickNow()),
                                              QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0) {
      signalled = true;
      break;
    }
    if (woken != WAIT_OBJECT_0 + 1) break;  // the time ran out, or the wait failed
    pump.dispatchAll();
  }
  pump.repostQuit();
  return signalled;
}

}  // namespace tvl
