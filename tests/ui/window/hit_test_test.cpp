/*
 * Tests hit testing and local point packing over an element table. HitTestScene builds one window
 * in SetUp through add, which appends elements in creation order. idAt turns HitTest's one-based
 * table position, with 0 for a miss, back into an id. The rows pin down which element wins where
 * elements overlap, how edges count, and how hidden and mouse-transparent elements are passed
 * through.
 */
#include "ui/window/hit_test.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

// A window with a root, a picture, a later button overlapping it, a mouse-transparent label over the picture,
// a hidden panel with a shown child, and an element of another window at the same place.
class HitTestScene : public testing::Test {
 protected:
  void SetUp() override {
    root = add(0, {0, 0, 400, 300});
    picture = add(root, {10, 10, 100, 100});
    button = add(root, {50, 50, 100, 40});
    label = add(root, {20, 20, 30, 10}, 1, true);
    panel = add(root, {200, 100, 100, 100}, 0);
    inPanel = add(panel, {210, 110, 20, 20});
    // Covers the whole window area but belongs to other, so it must never be returned for window.
    add(0, {0, 0, 400, 300}, 1, false, other);
  }

  int add(int parent, FloatRect visible, int shown = 1, bool transparent = false, WindowHandle in = nullptr) {
    Element element;
    element.id = static_cast<int>(3000 + table.size());
    element.parent = parent;
    element.window = in ? in : window;
    element.visible = shown;
    element.mouseTransparent = transparent ? 1 : 0;
    element.visibleRect = visible;
    table.push_back(element);
    return element.id;
  }
  int idAt(double x, double y) const {
    int position = HitTest(table, window, x, y);
    return position == 0 ? 0 : table[static_cast<std::size_t>(position - 1)].id;
  }

  ElementList table;
  WindowHandle window = reinterpret_cast<WindowHandle>(std::uintptr_t{0x100});
  WindowHandle other = reinterpret_cast<WindowHandle>(std::uintptr_t{0x200});
  int root = 0, picture = 0, button = 0, label = 0, panel = 0, inPanel = 0;
};

TEST_F(HitTestScene, FindsTheNewestShownOpaqueElementStrictlyInside) {
  struct Row {
    const char* name;
    double x, y;
    int expected;
  };
  // Rects are x, y, width, height. The button spans x 50 to 150, so 150 misses it and 149.99 hits
  // it, and any point exactly on an edge counts as outside. Where the picture and the newer button
  // overlap, the button wins.
  const Row rows[] = {
      {"picture alone", 30, 100, picture},
      {"later button wins over the picture", 60, 60, button},
      {"through the transparent label", 25, 25, picture},
      {"left edge of the picture is outside", 10, 50, root},
      {"top edge of the button is outside", 120, 50, root},
      {"right edge of the button is outside", 150, 60, root},
      {"child of a hidden panel", 215, 115, root},
      {"just inside the right edge", 149.99, 60, button},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(idAt(row.x, row.y), row.expected);
  }
  table[4].visible = 1;  // the panel
  // Once the parent is shown the child is hit, so a hidden ancestor keeps its descendants out of
  // the hit test even when they are shown themselves.
  EXPECT_EQ(idAt(215, 115), inPanel);
}

TEST_F(HitTestScene, TheTopRowAndLeftColumnHitNothing) {
  // The root starts at 0, 0, and since edges are outside, x or y equal to 0 misses even the root,
  // as does x 400 on its right edge.
  EXPECT_EQ(idAt(0, 150), 0);
  EXPECT_EQ(idAt(200, 0), 0);
  EXPECT_EQ(idAt(0.5, 0.5), root);
  EXPECT_EQ(idAt(400, 150), 0);
  EXPECT_EQ(idAt(-1, 150), 0);
  // A null window matches no element.
  EXPECT_EQ(HitTest(table, nullptr, 60, 60), 0);
}

TEST(PackedLocalPoint, IsRelativeToTheVisibleRectTruncatedAndClamped) {
  const FloatRect rect{10.5f, 20, 100, 50};
  struct Row {
    double x, y;
    std::int32_t packed;
  };
  // The packing puts y in the high 16 bits and x in the low. (60, 30) lies 49.5, 10 from the
  // rect's corner and truncates to 10 * 65536 + 49. Points left of or above the rect clamp to 0,
  // and (500, 500) clamps to height 50 and width 100.
  const Row rows[] = {
      {60, 30, 10 * 65536 + 49},
      {10.5, 20, 0},
      {5, 10, 0},
      {500, 500, 50 * 65536 + 100},
      {110.4, 69.9, 49 * 65536 + 99},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.x << "," << row.y);
    EXPECT_EQ(PackedLocalPoint(rect, row.x, row.y), row.packed);
  }
}

}  // namespace
}  // namespace tvl
