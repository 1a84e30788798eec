#include "base/install_lock.h"

#include "base/message_pump.h"
#include "base/tick_count.h"

#include <algorithm>

#include <windows.h>

namespace tvl {

InstallLock::InstallLock() {
  mutex_.reset(::CreateMutexW(nullptr, FALSE, kInstallLockName));
  if (!mutex_) {
    mutex_.reset(::CreateMutexW(nullptr, FALSE, kInstallLockSessionName));
    sessionOnly_ = true;
  }
}

bool InstallLock::tookNow(unsigned long waitResult) {
  if (waitResult == WAIT_ABANDONED) takenOver_ = true;
  held_ = held_ || waitResult == WAIT_OBJECT_0 || waitResult == WAIT_ABANDONED;
  return held_;
}

bool InstallLock::tryTake() {
  // Without a lock to take (the system would make neither), nothing is kept from running.
  if (!mutex_) return held_ = true;
  if (held_) return true;
  return tookNow(::WaitForSingleObject(mutex_.get(), 0));
}

bool InstallLock::waitFor(std::uint32_t boundMs, std::uint32_t reportMs,
                          const std::function<void(std::uint32_t)>& waited) {
  if (tryTake()) return true;
  const std::uint32_t start = TickNow();
  while (true) {
    const std::uint32_t spent = TickNow() - start;
    if (spent >= boundMs) return false;
    const std::uint32_t step = std::min(boundMs - spent, std::max<std::uint32_t>(reportMs, 1));
    // The pumping wait takes the lock when it is let go. One whose holder ended the wait takes too, but reports
    // as a failure before its time: the plain look that follows then finds it held by this thread already.
    const std::uint32_t stepStart = TickNow();
    if (WaitPumpingFor(mutex_.get(), step)) return held_ = true;
    const bool endedEarly = TickNow() - stepStart < step;
    if (tookNow(::WaitForSingleObject(mutex_.get(), 0))) {
      if (endedEarly) takenOver_ = true;
      return true;
    }
    if (waited) waited(TickNow() - start);
  }
}

}  // namespace tvl
