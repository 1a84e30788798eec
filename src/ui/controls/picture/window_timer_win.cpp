#include "ui/controls/picture/window_timer.h"

#include "base/callback_guard.h"

#include <algorithm>
#include <vector>

namespace tvl {
namespace {

struct ArmedTimer {
  HWND window = nullptr;
  UINT_PTR id = 0;
  UINT period = 0;
  BoundCallable callable;
};

std::vector<ArmedTimer>& ArmedTimers() {
  static std::vector<ArmedTimer> timers;
  return timers;
}

std::vector<ArmedTimer>::iterator Find(HWND window, UINT_PTR id) {
  std::vector<ArmedTimer>& timers = ArmedTimers();
  return std::find_if(timers.begin(), timers.end(),
                      [&](const ArmedTimer& timer) { return timer.window == window && timer.id == id; });
}

void OnTick(HWND window, UINT_PTR id) {
  auto timer = Find(window, id);
  if (timer == ArmedTimers().end()) {
    // A tick already queued when the pair was forgotten; the timer itself must not live on.
    ::KillTimer(window, id);
    return;
  }
  // The callable may kill or re-arm timers, which changes the table; it runs from its own copy.
  const BoundCallable callable = timer->callable;
  callable.invoke({});
}

void CALLBACK OnTimer(HWND window, UINT, UINT_PTR id, DWORD) {
  GuardCallback("the window timer", [&] { OnTick(window, id); });
}

}  // namespace

bool SetWindowTimer(HWND window, UINT_PTR id, UINT periodMs, BoundCallable callable) {
  // Without a window SetTimer would pick an id of its own, which this table could never find.
  if (window == nullptr) return false;
  if (::SetTimer(window, id, periodMs, &OnTimer) == 0) return false;
  auto timer = Find(window, id);
  if (timer == ArmedTimers().end()) {
    ArmedTimers().push_back({window, id, periodMs, std::move(callable)});
  } else {
    timer->period = periodMs;
    timer->callable = std::move(callable);
  }
  return true;
}

void KillWindowTimer(HWND window, UINT_PTR id) {
  auto timer = Find(window, id);
  if (timer == ArmedTimers().end()) return;
  ::KillTimer(window, id);
  ArmedTimers().erase(timer);
}

std::optional<UINT> WindowTimerPeriod(HWND window, UINT_PTR id) {
  auto timer = Find(window, id);
  if (timer == ArmedTimers().end()) return std::nullopt;
  return timer->period;
}

}  // namespace tvl
