// The callback guard on a real window: an exception thrown while Windows is calling our window procedure, from
// SendMessageW or from the message loop's DispatchMessageW, stops at the guard, is counted, and the message gets
// what the default procedure answers.

#include "base/callback_guard.h"
#include "base/window_class.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <windows.h>

namespace tvl {
namespace {

// Posted rather than sent, so the throw happens inside DispatchMessageW in the test's own loop.
constexpr UINT kThrowPosted = WM_APP + 1;
// Global to every test, so the dispatch test resets it before use.
int handledAfterThrowing = 0;

// Throws for two messages, answers 7 for WM_APP + 2 and leaves the rest to DefWindowProcW, so
// creation and destruction go on normally.
LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETTEXTLENGTH:
    case kThrowPosted:
      throw std::runtime_error("thrown inside the window procedure");
    case WM_APP + 2:
      ++handledAfterThrowing;
      return 7;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// Every message, those of creation included, goes through the guard around HandleMessage.
LRESULT CALLBACK ThrowingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return GuardWindowProcedure("the test window", window, message, wParam, lParam,
                              [&] { return HandleMessage(window, message, wParam, lParam); });
}

class ThrowingWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterOwnWindowClass(L"TvlCallbackGuardTest", ThrowingProcedure));
    // The title has five characters, the length the sent-message test expects from the default
    // answer.
    window_ = ::CreateWindowExW(0, L"TvlCallbackGuardTest", L"abcde", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    // SetUp may stop at a failed assertion before a window exists, so the handle is checked first.
    if (window_) ::DestroyWindow(window_);
  }
  HWND window_ = nullptr;
};

TEST_F(ThrowingWindow, AnExceptionInASentMessageGetsTheDefaultAnswerAndIsCounted) {
  const std::uint32_t before = CaughtCallbackExceptions();
  // DefWindowProcW answers the title's length.
  EXPECT_EQ(::SendMessageW(window_, WM_GETTEXTLENGTH, 0, 0), 5);
  // Compared with the count taken before the send, since other tests raise it too.
  EXPECT_EQ(CaughtCallbackExceptions(), before + 1);
  // The window goes on handling messages.
  EXPECT_EQ(::SendMessageW(window_, WM_APP + 2, 0, 0), 7);
}

TEST_F(ThrowingWindow, AnExceptionInADispatchedMessageStopsAtTheGuard) {
  const std::uint32_t before = CaughtCallbackExceptions();
  handledAfterThrowing = 0;
  // Both are queued before the loop runs, so the second shows dispatching still works after the
  // first threw.
  ASSERT_TRUE(::PostMessageW(window_, kThrowPosted, 0, 0));
  ASSERT_TRUE(::PostMessageW(window_, WM_APP + 2, 0, 0));
  MSG message;
  while (::PeekMessageW(&message, window_, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
  EXPECT_EQ(CaughtCallbackExceptions(), before + 1);
  EXPECT_EQ(handledAfterThrowing, 1);
}

TEST(CallbackGuard, AVoidBodyThatThrowsIsCountedAndOneThatDoesNotIsNot) {
  const std::uint32_t before = CaughtCallbackExceptions();
  bool ran = false;
  // A void body that doesn't throw runs once and leaves the count alone.
  GuardCallback("a quiet body", [&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_EQ(CaughtCallbackExceptions(), before);
  // std::bad_alloc is caught and counted as well as runtime_error.
  GuardCallback("a throwing body", [] { throw std::bad_alloc(); });
  EXPECT_EQ(CaughtCallbackExceptions(), before + 1);
  // With a fallback, the body's result comes back when it succeeds and the fallback's when it
  // throws, even a thrown int.
  EXPECT_EQ(GuardCallback("a result", [] { return 4; }, [] { return -1; }), 4);
  EXPECT_EQ(GuardCallback("a thrown result", []() -> int { throw 1; }, [] { return -1; }), -1);
}

}  // namespace
}  // namespace tvl
