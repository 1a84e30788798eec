#pragma once
// One installer or uninstaller of the product at a time on a machine: a named mutex that each of them holds
// while it works, taken over at once when a holder ended without letting go (it was killed).

#include "base/kernel_handles.h"

#include <cstdint>
#include <functional>

namespace tvl {

// The system's name of the lock: in the global namespace, so that other sessions see it too; a process that may
// not create global objects uses its own session's.
inline constexpr wchar_t kInstallLockName[] = L"Global\\TarvolaInstallOrUninstall";
inline constexpr wchar_t kInstallLockSessionName[] = L"Local\\TarvolaInstallOrUninstall";

// How long a silent start waits for another installation, and how often it says so in its log.
inline constexpr std::uint32_t kInstallLockWaitMs = 10 * 60 * 1000;
inline constexpr std::uint32_t kInstallLockReportMs = 30 * 1000;

class InstallLock {
 public:
  // Opens (or creates) the lock; held by nobody yet.
  InstallLock();
  InstallLock(const InstallLock&) = delete;
  InstallLock& operator=(const InstallLock&) = delete;

  // Takes the lock if it is free now; true when this thread holds it then. A lock whose holder ended without
  // letting go counts as free.
  bool tryTake();
  // Waits up to boundMs for the lock, dispatching the thread's window messages meanwhile; every reportMs that it
  // is still held, waited(milliseconds waited so far) is called. True when taken.
  bool waitFor(std::uint32_t boundMs, std::uint32_t reportMs, const std::function<void(std::uint32_t)>& waited);

  bool held() const { return held_; }
  // Whether the lock was taken over from a holder that ended without letting go: killed, or simply ended, since
  // the programs keep it to their end.
  bool takenOver() const { return takenOver_; }
  // Whether the lock is the session's own (the global one could not be made).
  bool sessionOnly() const { return sessionOnly_; }

 private:
  bool tookNow(unsigned long waitResult);

  UniqueKernelHandle mutex_;
  bool held_ = false;
  bool takenOver_ = false;
  bool sessionOnly_ = false;
};

}  // namespace tvl
