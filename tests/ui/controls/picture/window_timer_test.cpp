// The window timer's procedure on a real window: a callable that throws on a tick is stopped by the callback
// guard, counted, and the timer goes on ticking.

#include "ui/controls/picture/window_timer.h"

#include "base/callback_guard.h"
#include "ui/runtime/ui_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tvl::test {
namespace {

TEST(WindowTimer, AThrowingTickIsCaughtAndTheTimerKeepsTicking) {
  TestWindow window(0, 0, 20, 20);
  ASSERT_NE(window.get(), nullptr);
  const std::uint32_t before = CaughtCallbackExceptions();
  int ticks = 0;
  ASSERT_TRUE(SetWindowTimer(window.get(), 7, 20, MakeBoundCallable(0, [&](const CallArguments&) -> std::int32_t {
                                if (++ticks == 1) throw std::runtime_error("thrown on the first tick");
                                return 0;
                              })));
  EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; }));
  KillWindowTimer(window.get(), 7);
  EXPECT_EQ(CaughtCallbackExceptions(), before + 1);
}

}  // namespace
}  // namespace tvl::test
