/*
 * Checks the double-click rule on pairs of presses. A second press completes a double click when
 * it comes within the rule's time and distance of a first press that hit an element. It is stray
 * when it completes one on a different element, or on no element at all.
 */
#include "ui/window/double_click.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

TEST(DoubleClick, TheSystemsTimeAndRectangleDecideAndOnlyAnotherElementIsStray) {
  // With 500 and 4, 4 the rows mark the limits: 500 later still completes and 501 does not, while
  // 2 pixels off passes and 3 fails on either axis.
  const DoubleClickRule rule{500, 4, 4};
  const PressMark first{7, 1000, 100, 50};
  struct Row {
    const char* what;
    PressMark press;
    bool completes;
    bool stray;
  } rows[] = {
      {"same element, at once", {7, 1000, 100, 50}, true, false},
      {"another element, at once", {8, 1000, 100, 50}, true, true},
      {"another element at the time's end", {8, 1500, 102, 48}, true, true},
      {"too late", {8, 1501, 100, 50}, false, false},
      {"too far across", {8, 1100, 103, 50}, false, false},
      {"too far down", {8, 1100, 100, 47}, false, false},
      {"nothing hit the second time", {0, 1100, 100, 50}, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(CompletesDoubleClick(first, row.press, rule), row.completes);
    EXPECT_EQ(IsStrayDoubleClick(first, row.press, rule), row.stray);
  }
  // No first press, or one the message time has wrapped round past.
  EXPECT_FALSE(CompletesDoubleClick({0, 1000, 100, 50}, {8, 1000, 100, 50}, rule));
  // The times are expected to compare across the 32-bit wrap: 0x10 lies 0x110 after 0xFFFFFF00,
  // within 500, but in the reverse order the gap is huge.
  EXPECT_TRUE(CompletesDoubleClick({7, 0xFFFFFF00u, 100, 50}, {8, 0x10u, 100, 50}, rule));
  EXPECT_FALSE(CompletesDoubleClick({7, 0x10u, 100, 50}, {8, 0xFFFFFF00u, 100, 50}, rule));
}

}  // namespace
}  // namespace tvl
