#include "base/install_lock.h"

#include "base/kernel_handles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <windows.h>

namespace tvl {
namespace {

// A thread of its own holds the lock, as another process would (a mutex belongs to a thread), until `release`
// is set; it then ends without letting go, as a killed process does.
struct Holder {
  HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE holding = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  bool took = false;

  static DWORD WINAPI Run(void* parameter) {
    auto* self = static_cast<Holder*>(parameter);
    InstallLock lock;
    self->took = lock.tryTake();
    ::SetEvent(self->holding);
    ::WaitForSingleObject(self->release, INFINITE);
    return 0;
  }
};

TEST(InstallLock, HeldElsewhereItWaitsWithinItsBoundAndTakesOverFromAHolderThatEnded) {
  Holder holder;
  UniqueKernelHandle thread(::CreateThread(nullptr, 0, Holder::Run, &holder, 0, nullptr));
  ASSERT_TRUE(thread);
  ASSERT_EQ(::WaitForSingleObject(holder.holding, 10000), WAIT_OBJECT_0);
  ASSERT_TRUE(holder.took);

  InstallLock lock;
  EXPECT_FALSE(lock.sessionOnly()) << "an administrator makes the global lock";
  EXPECT_FALSE(lock.tryTake());
  std::vector<std::uint32_t> reports;
  const DWORD start = ::GetTickCount();
  EXPECT_FALSE(lock.waitFor(700, 200, [&](std::uint32_t waited) { reports.push_back(waited); }));
  const DWORD spent = ::GetTickCount() - start;
  EXPECT_GE(spent, 650u);
  EXPECT_LT(spent, 3000u);
  EXPECT_GE(reports.size(), 3u);
  EXPECT_FALSE(lock.held());

  // The holder ends without letting go: the waiter has the lock at once.
  ::SetEvent(holder.release);
  const DWORD before = ::GetTickCount();
  EXPECT_TRUE(lock.waitFor(60000, 1000, {}));
  EXPECT_LT(::GetTickCount() - before, 5000u);
  EXPECT_TRUE(lock.held());
  EXPECT_TRUE(lock.takenOver());
  ASSERT_EQ(::WaitForSingleObject(thread.get(), 10000), WAIT_OBJECT_0);

  // Held here, it is free for this thread again and not for another one.
  EXPECT_TRUE(lock.tryTake());
  Holder second;
  UniqueKernelHandle other(::CreateThread(nullptr, 0, Holder::Run, &second, 0, nullptr));
  ASSERT_EQ(::WaitForSingleObject(second.holding, 10000), WAIT_OBJECT_0);
  EXPECT_FALSE(second.took);
  ::SetEvent(second.release);
  ::WaitForSingleObject(other.get(), 10000);
  for (HANDLE event : {holder.release, holder.holding, second.release, second.holding}) ::CloseHandle(event);
}

}  // namespace
}  // namespace tvl
