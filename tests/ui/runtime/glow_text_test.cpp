#include "ui/runtime/glow_text.h"

#include "ui_test_support.h"

#include "base/codepage.h"
#include "ui/runtime/soften_bitmap.h"

#include <gtest/gtest.h>

#include <optional>

namespace tvl::test {
namespace {

Pixels DrawGlow(const std::u16string& text, const std::string& face, int size, Argb glow) {
  GdipBitmap bitmap = CreateBitmap(160, 60, kFormatPargb);
  GdipGraphics graphics = GraphicsOf(bitmap.get());
  GlowTextStyle style;
  style.textColour = 0xFF000000;
  style.fontName = face;
  style.fontSize = size;
  style.glowColour = glow;
  DrawGlowText(graphics.get(), {10, 5, 120, 40}, text, style);
  graphics.reset();
  return ReadPixels(bitmap.get());
}

std::optional<int> FirstRowDarkerThan(const Pixels& pixels, std::uint32_t alphaAbove) {
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      if ((pixels.at(x, y) >> 24) > alphaAbove) return y;
    }
  }
  return std::nullopt;
}

int InkCount(const Pixels& pixels) {
  int count = 0;
  for (std::uint32_t value : pixels.values) count += (value >> 24) > 0x40;
  return count;
}

TEST(GlowText, SmallSizesAreDrawnAtTwelve) {
  const std::string face = Cp936FromUtf16(u"宋体");
  Pixels eight = DrawGlow(u"Glow 光", face, 8, 0xFFFFFF00);
  Pixels twelve = DrawGlow(u"Glow 光", face, 12, 0xFFFFFF00);
  Pixels twenty = DrawGlow(u"Glow 光", face, 20, 0xFFFFFF00);
  ASSERT_GT(InkCount(twelve), 50);
  EXPECT_EQ(CountDifferences(eight, twelve, 0, 0, eight.width, eight.height, 0), 0);
  EXPECT_GT(InkCount(twenty), InkCount(twelve) + 50);
}

TEST(GlowText, TheGlowSurroundsTheLettersAndSongTiLettersSitOnePixelLower) {
  const std::string songTi = Cp936FromUtf16(u"宋体");
  const std::string other = Cp936FromUtf16(u"微软雅黑");
  // Without glow only the letters are drawn; both faces map to the same font in the test prefix.
  std::optional<int> songTiTop = FirstRowDarkerThan(DrawGlow(u"田", songTi, 20, 0), 0xC0);
  std::optional<int> otherTop = FirstRowDarkerThan(DrawGlow(u"田", other, 20, 0), 0xC0);
  ASSERT_TRUE(songTiTop && otherTop);
  EXPECT_EQ(*songTiTop - *otherTop, 1);

  Pixels plain = DrawGlow(u"田", songTi, 20, 0);
  Pixels glowing = DrawGlow(u"田", songTi, 20, 0xFFFF0000);
  EXPECT_GT(InkCount(glowing), InkCount(plain));
  EXPECT_TRUE(DrawGlow(u"", songTi, 20, 0xFFFF0000).values == DrawGlow(u"", other, 12, 0).values);
}

TEST(SoftenBitmap, SpreadsASharpLineIntoItsNeighbours) {
  auto line = [](int x, int) { return x == 14 || x == 15 ? 0xFF000000u : 0x00000000u; };
  GdipBitmap bitmap = PatternBitmap(30, 30, line);
  SoftenBitmap(bitmap.get(), 2);
  Pixels soft = ReadPixels(bitmap.get());
  std::string row;
  for (int x = 0; x < 30; ++x) row += Hex(soft.at(x, 15) >> 24).substr(6) + " ";
  SCOPED_TRACE(row);
  int covered = 0;
  int partial = 0;
  for (int x = 0; x < 30; ++x) {
    std::uint32_t alpha = soft.at(x, 15) >> 24;
    covered += alpha > 0;
    partial += alpha > 0 && alpha < 0xF0;
  }
  EXPECT_GT(covered, 2);
  EXPECT_GE(partial, 2);
  EXPECT_EQ(soft.at(1, 15) >> 24, 0u);

  GdipBitmap untouched = PatternBitmap(30, 30, line);
  SoftenBitmap(untouched.get(), 0);
  EXPECT_EQ(ReadPixels(untouched.get()).at(14, 15), 0xFF000000u);
  EXPECT_EQ(ReadPixels(untouched.get()).at(13, 15), 0u);
}

}  // namespace
}  // namespace tvl::test
