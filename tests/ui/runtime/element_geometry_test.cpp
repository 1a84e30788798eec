#include "ui/runtime/element_geometry.h"

#include "ui/runtime/element_id.h"
#include "ui/runtime/whole_pixels.h"

#include <climits>
#include <limits>

#include <gtest/gtest.h>

namespace tvl {
namespace {

TEST(WholePixels, TruncatesTowardZeroAndHoldsTheEdges) {
  const std::pair<float, int> rows[] = {
      {12.7f, 12}, {12.0f, 12}, {-3.9f, -3}, {0.4f, 0}, {-0.4f, 0},
      {1e20f, INT_MAX}, {-1e20f, INT_MIN}, {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const auto& [value, whole] : rows) {
    SCOPED_TRACE(value);
    EXPECT_EQ(WholePixels(value), whole);
  }
}

TEST(PackPair, PacksTheSecondValueIntoTheHighHalf) {
  struct Row {
    double a;
    double b;
    std::int32_t packed;
  };
  const Row rows[] = {
      {120, 30, 30 * 65536 + 120},
      {0, 0, 0},
      {65535, 0, 65535},
      {-5, 0, -5},
      {10, -1, -65536 + 10},
      {0, 32767, 32767 * 65536},
      // Past the 32-bit range the value wraps like the machine word it is read as.
      {0, 65535, static_cast<std::int32_t>(0xFFFF0000u)},
      {65535, 65535, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.a << ", " << row.b);
    EXPECT_EQ(PackPair(row.a, row.b), row.packed);
  }
}

TEST(RectsOverlap, TouchingEdgesOverlapAndAnyGapSeparates) {
  const FloatRect base{10, 10, 20, 20};
  struct Row {
    FloatRect other;
    bool overlap;
  };
  const Row rows[] = {
      {{15, 15, 5, 5}, true},    {{30, 10, 5, 5}, true},    {{30.001f, 10, 5, 5}, false},
      {{5, 30, 5, 5}, true},     {{0, 0, 10, 10}, true},    {{0, 0, 9.99f, 10}, false},
      {{10, 30.01f, 5, 5}, false}, {{0, 0, 100, 100}, true}, {{-20, 12, 5, 5}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.other.left << "," << row.other.top);
    EXPECT_EQ(RectsOverlap(base, row.other), row.overlap);
    EXPECT_EQ(RectsOverlap(row.other, base), row.overlap);
  }
}

TEST(LayOutChild, ClipsToTheParentAndTruncatesRightAndBottomEdges) {
  Element parent;
  parent.absoluteX = 10;
  parent.absoluteY = 20;
  parent.visibleRect = {10, 20, 100.7f, 50.5f};

  struct Row {
    const char* name;
    FloatRect rect;
    float absoluteX, absoluteY;
    FloatRect visible;
  };
  const Row rows[] = {
      {"inside", {5, 5, 20, 10}, 15, 25, {15, 25, 20, 10}},
      {"fractional edges", {5.5f, 5.25f, 20.9f, 10.9f}, 15.5f, 25.25f, {15.5f, 25.25f, 20.5f, 10.75f}},
      {"cut by the parent's truncated right edge", {90, 0, 50, 10}, 100, 20, {100, 20, 10, 10}},
      {"cut on the left and top", {-5, -8, 20, 20}, 5, 12, {10, 20, 15, 12}},
      {"entirely outside", {200, 0, 20, 20}, 210, 20, {210, 20, 0, 0}},
      {"touching the right edge", {100, 0, 20, 20}, 110, 20, {110, 20, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Element child;
    child.rect = row.rect;
    LayOutChild(child, parent);
    EXPECT_FLOAT_EQ(child.absoluteX, row.absoluteX);
    EXPECT_FLOAT_EQ(child.absoluteY, row.absoluteY);
    EXPECT_FLOAT_EQ(child.visibleRect.left, row.visible.left);
    EXPECT_FLOAT_EQ(child.visibleRect.top, row.visible.top);
    EXPECT_FLOAT_EQ(child.visibleRect.width, row.visible.width);
    EXPECT_FLOAT_EQ(child.visibleRect.height, row.visible.height);
  }
}

// A small table: a root, three siblings and a child, with visible rects given directly.
class SiblingsTest : public testing::Test {
 protected:
  int add(int parent, FloatRect visible, int shown = 1, WindowHandle window = nullptr) {
    Element element;
    element.id = static_cast<int>(2000 + table.size());
    element.parent = parent;
    element.window = window;
    element.visible = shown;
    element.visibleRect = visible;
    table.push_back(element);
    return static_cast<int>(table.size());
  }
  int idAt(int position) const { return table[static_cast<std::size_t>(position - 1)].id; }

  ElementList table;
};

TEST_F(SiblingsTest, CollectsLaterShownSiblingsThatOverlapDirectlyOrThroughEachOther) {
  int root = add(0, {0, 0, 500, 300});
  int a = add(idAt(root), {10, 10, 50, 50});
  int earlier = add(idAt(root), {20, 20, 10, 10});  // later than a, earlier than b
  int b = add(idAt(root), {40, 40, 50, 50});
  int child = add(idAt(a), {15, 15, 10, 10});        // other parent
  int chained = add(idAt(root), {85, 85, 30, 30});   // overlaps b, not a
  int hidden = add(idAt(root), {30, 30, 10, 10}, 0);
  int far = add(idAt(root), {300, 200, 10, 10});
  (void)child;
  (void)hidden;
  (void)far;
  EXPECT_EQ(OverlappingSiblings(table, a), (std::vector<int>{earlier, b, chained}));
  EXPECT_EQ(OverlappingSiblings(table, b), (std::vector<int>{chained}));
  EXPECT_EQ(OverlappingSiblings(table, chained), std::vector<int>{});
}

TEST_F(SiblingsTest, RootsOfOtherWindowsAreNoSiblings) {
  auto* first = reinterpret_cast<WindowHandle>(std::uintptr_t{0x1000});
  auto* second = reinterpret_cast<WindowHandle>(std::uintptr_t{0x2000});
  int rootA = add(0, {0, 0, 100, 100}, 1, first);
  add(0, {0, 0, 100, 100}, 1, second);
  int rootA2 = add(0, {0, 0, 50, 50}, 1, first);
  EXPECT_EQ(OverlappingSiblings(table, rootA), std::vector<int>{rootA2});
}

TEST_F(SiblingsTest, ShownMeansEveryAncestorIsVisible) {
  int root = add(0, {0, 0, 100, 100});
  int panel = add(idAt(root), {0, 0, 100, 100}, 0);
  int inside = add(idAt(panel), {0, 0, 10, 10}, 1);
  int second = add(idAt(panel), {5, 5, 10, 10}, 1);
  EXPECT_FALSE(IsShown(table, idAt(inside)));
  EXPECT_EQ(OverlappingSiblings(table, inside), std::vector<int>{});
  table[static_cast<std::size_t>(panel - 1)].visible = 1;
  EXPECT_TRUE(IsShown(table, idAt(inside)));
  EXPECT_EQ(OverlappingSiblings(table, inside), std::vector<int>{second});
}

TEST(ElementId, SeedsInRangeAndIssuesConsecutiveIds) {
  for (int i = 0; i < 200; ++i) {
    int seed = RandomElementIdSeed();
    ASSERT_GE(seed, kElementIdSeedLow);
    ASSERT_LE(seed, kElementIdSeedHigh);
  }
  SeedElementIds(5000);
  EXPECT_EQ(NextElementId(), 5001);
  EXPECT_EQ(NextElementId(), 5002);
}

}  // namespace
}  // namespace tvl
