#include "ui/runtime/nine_slice.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

void ExpectRect(const FloatRect& actual, const FloatRect& expected) {
  EXPECT_FLOAT_EQ(actual.left, expected.left);
  EXPECT_FLOAT_EQ(actual.top, expected.top);
  EXPECT_FLOAT_EQ(actual.width, expected.width);
  EXPECT_FLOAT_EQ(actual.height, expected.height);
}

TEST(NineSlicePieces, CornersKeepTheirSizeAndEdgesStretch) {
  auto pieces = NineSlicePieces(30, 30, {0, 0, 100, 40}, {10, 10, 10, 10});
  const NineSlicePiece expected[] = {
      {{0, 0, 10, 10}, {0, 0, 10, 10}},    {{10, 0, 80, 10}, {10, 0, 10, 10}},   {{90, 0, 10, 10}, {20, 0, 10, 10}},
      {{0, 10, 10, 20}, {0, 10, 10, 10}},  {{10, 10, 80, 20}, {10, 10, 10, 10}}, {{90, 10, 10, 20}, {20, 10, 10, 10}},
      {{0, 30, 10, 10}, {0, 20, 10, 10}},  {{10, 30, 80, 10}, {10, 20, 10, 10}}, {{90, 30, 10, 10}, {20, 20, 10, 10}},
  };
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectRect(pieces[i].destination, expected[i].destination);
    ExpectRect(pieces[i].source, expected[i].source);
  }
}

TEST(NineSlicePieces, RightAndBottomEdgesAndMarginSumsAreWholePixels) {
  auto pieces = NineSlicePieces(34, 87, {2.5f, 1.5f, 100.8f, 50.9f}, {12.5f, 12, 12.75f, 12});
  // R = trunc(103.3) = 103, D = trunc(52.4) = 52, LR = trunc(25.25) = 25.
  ExpectRect(pieces[2].destination, {103 - 12.75f, 1.5f, 12.75f, 12});
  ExpectRect(pieces[1].destination, {15, 1.5f, 100.8f - 25, 12});
  ExpectRect(pieces[1].source, {12.5f, 0, 34 - 25, 12});
  ExpectRect(pieces[8].destination, {103 - 12.75f, 52 - 12, 12.75f, 12});
  ExpectRect(pieces[8].source, {34 - 12.75f, 87 - 12, 12.75f, 12});
}

// A 30 × 30 shadow-like frame: alpha 100 in a ring `ring` pixels wide, 0 inside it; margins 10.
int RingAlpha(int ring, int x, int y) { return x < ring || y < ring || x >= 30 - ring || y >= 30 - ring ? 100 : 0; }

TEST(TransparentPieces, OnlyASourceClearWithTwoPixelsAroundItDrawsNothing) {
  const auto pieces = NineSlicePieces(30, 30, {0, 0, 300, 200}, {10, 10, 10, 10});
  // The centre's source is 10..20; an interpolation may read up to 8 and 21 on each side.
  const struct {
    int ring;
    bool centreClear;
  } rows[] = {{7, true}, {8, true}, {9, false}, {10, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.ring);
    const auto clear = TransparentPieces(pieces, 30, 30, [&](int x, int y) { return RingAlpha(row.ring, x, y); });
    for (std::size_t i = 0; i < clear.size(); ++i) EXPECT_EQ(clear[i], i == 4 && row.centreClear) << i;
  }
  // A single visible pixel inside the centre keeps it.
  const auto spotted = TransparentPieces(pieces, 30, 30, [](int x, int y) { return x == 15 && y == 15 ? 1 : 0; });
  EXPECT_FALSE(spotted[4]);
  EXPECT_TRUE(spotted[0]) << "a corner of alpha 0 throughout draws nothing either";
  // Margins that take the whole image leave the centre without a source: it draws nothing.
  const auto noCentre = TransparentPieces(NineSlicePieces(20, 20, {0, 0, 100, 100}, {10, 10, 10, 10}), 20, 20,
                                          [](int, int) { return 255; });
  EXPECT_TRUE(noCentre[4]);
  EXPECT_FALSE(noCentre[0]);
}

TEST(DrawnAreas, TheDrawnPiecesWithAPixelAroundThemInsideThePicture) {
  const auto pieces = NineSlicePieces(30, 30, {0, 0, 100, 40}, {10, 10, 10, 10});
  std::array<bool, 9> skipped{};
  skipped[4] = true;
  const std::vector<FloatRect> areas = DrawnAreas(pieces, skipped, 100, 40);
  ASSERT_EQ(areas.size(), 8u);
  ExpectRect(areas[0], {0, 0, 11, 11});
  ExpectRect(areas[1], {9, 0, 82, 11});
  ExpectRect(areas[3], {0, 9, 11, 22});
  ExpectRect(areas[7], {89, 29, 11, 11});
  for (const FloatRect& area : areas) {
    EXPECT_FALSE(area.left < 89 && area.left + area.width > 11 && area.top < 29 && area.top + area.height > 11)
        << "nothing of the centre but its edge pixel: " << area.left << "," << area.top;
  }
}

}  // namespace
}  // namespace tvl
