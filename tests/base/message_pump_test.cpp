#include "base/message_pump.h"
#include "base/user_interface.h"
#include "base/window_class.h"

#include <gtest/gtest.h>

#include <chrono>

#include <windows.h>

namespace tvl {
namespace {

using Clock = std::chrono::steady_clock;

int timerTicks = 0;

LRESULT CALLBACK CountingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    ++timerTicks;
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// A hidden top-level window whose 100 ms timer counts its ticks.
class TickingWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterOwnWindowClass(L"TvlWaitPumpingTest", CountingWindowProc));
    window_ = ::CreateWindowExW(0, L"TvlWaitPumpingTest", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    timerTicks = 0;
  }
  void TearDown() override {
    if (window_) ::DestroyWindow(window_);
  }

  HWND window_ = nullptr;
};

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

DWORD WINAPI SetEventAfterAWhile(void* event) {
  ::Sleep(700);
  ::SetEvent(static_cast<HANDLE>(event));
  return 0;
}

// Waiting for an object pumps as well, ends as soon as the object is signalled, and keeps a quit request.
TEST_F(TickingWindow, WaitingForAnObjectPumpsAndEndsWhenItIsSignalled) {
  HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  HANDLE setter = ::CreateThread(nullptr, 0, SetEventAfterAWhile, event, 0, nullptr);
  ASSERT_NE(setter, nullptr);
  ASSERT_NE(::SetTimer(window_, 1, 100, nullptr), 0u);
  ::PostQuitMessage(3);
  Clock::time_point start = Clock::now();
  EXPECT_TRUE(WaitPumpingFor(event, 5000));
  double seconds = SecondsSince(start);
  ::KillTimer(window_, 1);
  EXPECT_GE(seconds, 0.6);
  EXPECT_LE(seconds, 3.0) << "the wait ends with the object, not its time";
  EXPECT_GE(timerTicks, 2) << "a wait that does not pump gives no ticks";
  MSG quit;
  EXPECT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(quit.wParam, 3u);

  ::ResetEvent(event);
  start = Clock::now();
  EXPECT_FALSE(WaitPumpingFor(event, 300)) << "an object never signalled";
  EXPECT_GE(SecondsSince(start), 0.25);
  ::WaitForSingleObject(setter, INFINITE);
  ::CloseHandle(setter);
  ::CloseHandle(event);
}

TEST_F(TickingWindow, TimersTickDuringTheWaitAndTheWaitLastsItsTime) {
  ASSERT_NE(::SetTimer(window_, 1, 100, nullptr), 0u);
  Clock::time_point start = Clock::now();
  WaitPumping(1000);
  double seconds = SecondsSince(start);
  ::KillTimer(window_, 1);

  EXPECT_GE(seconds, 0.95);
  EXPECT_LE(seconds, 3.0);
  // About ten ticks are due; a loaded machine may coalesce some, but a wait that does not pump gives none.
  EXPECT_GE(timerTicks, 4);
}

TEST_F(TickingWindow, QuitRequestSurvivesTheWait) {
  ::PostQuitMessage(7);
  ::PostMessageW(window_, WM_TIMER, 1, 0);
  Clock::time_point start = Clock::now();
  WaitPumping(200);
  double seconds = SecondsSince(start);

  EXPECT_GE(seconds, 0.18) << "a pending quit must not cut the wait short";
  EXPECT_EQ(timerTicks, 1) << "messages queued before the wait are dispatched";
  MSG message;
  ASSERT_TRUE(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 7u);
}

// The pump behind the platform interface (used between pack items and at every animation frame) dispatches what
// is queued and leaves a quit request for the message loop.
TEST_F(TickingWindow, DispatchingWhatIsQueuedKeepsAQuitRequest) {
  ::PostQuitMessage(5);
  ::PostMessageW(window_, WM_TIMER, 1, 0);
  ::PostMessageW(window_, WM_TIMER, 1, 0);
  Ui().dispatchPendingMessages();

  EXPECT_EQ(timerTicks, 2);
  MSG message;
  ASSERT_TRUE(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 5u);
  EXPECT_FALSE(::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) << "the queue was emptied";
}

}  // namespace
}  // namespace tvl
