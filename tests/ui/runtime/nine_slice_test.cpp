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

}  // namespace
}  // namespace tvl
