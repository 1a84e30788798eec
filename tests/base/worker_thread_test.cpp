// WorkerThread on real threads: the work runs beside the caller and beside other workers, join and the destructor
// wait for it, and an exception out of it stops in the worker.

#include "base/worker_thread.h"

#include "base/callback_guard.h"
#include "base/kernel_handles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include <windows.h>

namespace tvl {
namespace {

UniqueKernelHandle ManualEvent() { return UniqueKernelHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr)); }

TEST(WorkerThread, WorkersRunSideBySideAndJoinWaitsForTheirEnd) {
  // Each worker signals its own event, then waits for the other's: run one after the other, neither would see the
  // other's within the time.
  UniqueKernelHandle first = ManualEvent();
  UniqueKernelHandle second = ManualEvent();
  ASSERT_TRUE(first && second);
  const DWORD caller = ::GetCurrentThreadId();
  struct Seen {
    bool other = false;
    DWORD thread = 0;
    bool finished = false;
  } seen[2];
  auto work = [caller](HANDLE own, HANDLE other, Seen& result) {
    return [=, &result] {
      result.thread = ::GetCurrentThreadId();
      ::SetEvent(own);
      result.other = ::WaitForSingleObject(other, 5000) == WAIT_OBJECT_0;
      // Late, so that a join that does not wait reads it unset.
      ::Sleep(50);
      result.finished = result.thread != caller;
    };
  };
  WorkerThread a("the first test worker", work(first.get(), second.get(), seen[0]));
  WorkerThread b("the second test worker", work(second.get(), first.get(), seen[1]));
  a.join();
  b.join();
  for (const Seen& result : seen) {
    EXPECT_TRUE(result.other);
    EXPECT_TRUE(result.finished);
    EXPECT_NE(result.thread, caller);
  }
  EXPECT_NE(seen[0].thread, seen[1].thread);
  b.join();  // a second join is harmless
}

TEST(WorkerThread, TheDestructorJoins) {
  std::atomic<bool> done{false};
  {
    WorkerThread worker("the test worker", [&done] {
      ::Sleep(100);
      done = true;
    });
  }
  EXPECT_TRUE(done);
}

TEST(WorkerThread, AnExceptionStopsInTheWorker) {
  const std::uint32_t before = CaughtCallbackExceptions();
  std::atomic<bool> after{false};
  WorkerThread worker("the throwing test worker", [] { throw std::runtime_error("thrown on the worker"); });
  worker.join();
  EXPECT_EQ(CaughtCallbackExceptions(), before + 1);
  // The process goes on making workers.
  WorkerThread next("the next test worker", [&after] { after = true; });
  next.join();
  EXPECT_TRUE(after);
}

}  // namespace
}  // namespace tvl
