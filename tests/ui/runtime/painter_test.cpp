// The painter and the repaint algorithm against a real GDI+ picture: what a person would see after each change.

#include "ui_canvas.h"

#include "base/codepage.h"
#include "ui/runtime/element_core.h"
#include "ui/runtime/glow_text.h"
#include "ui/runtime/nine_slice.h"
#include "ui/runtime/ui_default_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace tvl::test {
namespace {

constexpr Argb kRed = 0xFFFF0000;
constexpr Argb kGreen = 0xFF00FF00;
constexpr Argb kBlue = 0xFF0000FF;

// An opaque picture whose every pixel differs from its neighbours, so a misplaced restore shows.
GdipBitmap Backdrop(int width, int height) {
  return PatternBitmap(width, height, [](int x, int y) {
    return 0xFF000000u | static_cast<std::uint32_t>((x * 7) % 256) << 16 | static_cast<std::uint32_t>((y * 5) % 256) << 8 |
           static_cast<std::uint32_t>((x + y) % 256);
  });
}

int DifferencesEverywhere(const Pixels& a, const Pixels& b, int tolerance = 2) {
  return CountDifferences(a, b, 0, 0, a.width, a.height, tolerance);
}

// The first row from the top with a dark, fairly opaque pixel; nullopt when there is none.
std::optional<int> FirstInkRow(const Pixels& pixels) {
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      std::uint32_t p = pixels.at(x, y);
      if ((p >> 24) > 0xC0 && ((p >> 16) & 0xFF) < 0x60) return y;
    }
  }
  return std::nullopt;
}

class PainterTest : public testing::Test {
 protected:
  PainterTest() : canvas(200, 120), backdrop(Backdrop(200, 120)) {}

  int showBackdrop() { return canvas.picture(canvas.root(), {0, 0, 200, 120}, backdrop.get()); }

  Canvas canvas;
  GdipBitmap backdrop;
};

TEST_F(PainterTest, ANewElementIsPaintedOnlyOnceShown) {
  Pixels empty = canvas.pixels();
  int box = CreateElement(canvas.root(), 20, 20, 50, 40);
  SetFillColour(box, kRed);
  EXPECT_EQ(DifferencesEverywhere(canvas.pixels(), empty), 0);
  EXPECT_EQ(canvas.presents(), 0);

  SetVisible(box, 1);
  Pixels shown = canvas.pixels();
  EXPECT_PRED3(Near, shown.at(20, 20), kRed, 2) << Hex(shown.at(20, 20));
  EXPECT_PRED3(Near, shown.at(69, 59), kRed, 2) << Hex(shown.at(69, 59));
  EXPECT_EQ(CountDifferences(shown, empty, 70, 0, 130, 120), 0);
  EXPECT_EQ(canvas.presents(), 1);
}

TEST_F(PainterTest, HidingRestoresWhatWasUnderAndShowingAgainGivesTheSamePicture) {
  showBackdrop();
  Pixels before = canvas.pixels();
  int veil = canvas.box(canvas.root(), {30.5f, 20, 80, 50}, 0x80FF0000);
  Pixels shown = canvas.pixels();
  ASSERT_GT(DifferencesEverywhere(shown, before), 3000);

  SetVisible(veil, 0);
  EXPECT_EQ(DifferencesEverywhere(canvas.pixels(), before), 0);
  SetVisible(veil, 1);
  EXPECT_EQ(DifferencesEverywhere(canvas.pixels(), shown), 0);
}

TEST_F(PainterTest, ASemiTransparentFillStaysTheSameOverManyRepaints) {
  showBackdrop();
  int veil = canvas.box(canvas.root(), {40, 30, 100, 60}, 0x60000080);
  Pixels first = canvas.pixels();
  for (int i = 0; i < 25; ++i) Redraw(FindElement(veil));
  EXPECT_EQ(DifferencesEverywhere(canvas.pixels(), first, 1), 0);
}

TEST_F(PainterTest, ChangingALowerSiblingRepaintsTheUpperOneOnTop) {
  int lower = canvas.box(canvas.root(), {20, 20, 60, 60}, kBlue);
  int upper = canvas.box(canvas.root(), {50, 50, 60, 60}, kGreen);
  (void)upper;
  SetFillColour(lower, kRed);
  Pixels pixels = canvas.pixels();
  EXPECT_PRED3(Near, pixels.at(30, 30), kRed, 2);
  EXPECT_PRED3(Near, pixels.at(60, 60), kGreen, 2);
  EXPECT_PRED3(Near, pixels.at(79, 79), kGreen, 2);
  EXPECT_PRED3(Near, pixels.at(100, 100), kGreen, 2);
}

TEST_F(PainterTest, AnElementMovedOutsideItsParentLeavesNoTrace) {
  showBackdrop();
  int panel = canvas.box(canvas.root(), {40, 20, 100, 80}, 0x40FFFFFF);
  Pixels before = canvas.pixels();
  int child = canvas.box(panel, {10, 10, 20, 20}, kRed);
  ASSERT_PRED3(Near, canvas.pixels().at(55, 35), kRed, 2);

  SetLeft(child, 300);
  EXPECT_EQ(DifferencesEverywhere(canvas.pixels(), before), 0);
  EXPECT_FLOAT_EQ(ElementAt(FindElement(child)).visibleRect.width, 0);
  SetLeft(child, 10);
  EXPECT_PRED3(Near, canvas.pixels().at(55, 35), kRed, 2);
}

TEST_F(PainterTest, AHiddenChildOfAHiddenParentIsErasedByTheParentAlone) {
  showBackdrop();
  Pixels before = canvas.pixels();
  int panel = canvas.box(canvas.root(), {40, 20, 100, 80}, 0x80FFFFFF);
  int shownChild = canvas.box(panel, {10, 10, 20, 20}, kRed);
  int hiddenChild = canvas.box(panel, {50, 30, 20, 20}, kBlue);
  SetVisible(hiddenChild, 0);
  (void)shownChild;
  SetVisible(panel, 0);
  EXPECT_EQ(DifferencesEverywhere(canvas.pixels(), before), 0);
}

TEST_F(PainterTest, NineSliceKeepsTheCornersUnscaled) {
  // Corners red, green, blue and black; edges grey; centre white.
  GdipBitmap image = PatternBitmap(30, 30, [](int x, int y) -> std::uint32_t {
    bool left = x < 10, right = x >= 20, top = y < 10, bottom = y >= 20;
    if (left && top) return kRed;
    if (right && top) return kGreen;
    if (left && bottom) return kBlue;
    if (right && bottom) return 0xFF000000;
    if (left || right || top || bottom) return 0xFF808080;
    return 0xFFFFFFFF;
  });
  int element = CreateElement(canvas.root(), 10, 10, 100, 40);
  SetImage(element, image.get(), {.nineSlice = FloatMargins{10, 10, 10, 10}});
  SetVisible(element, 1);
  Pixels pixels = canvas.pixels();
  struct Row {
    int x, y;
    Argb colour;
  };
  const Row rows[] = {
      {11, 11, kRed},         {17, 17, kRed},         {102, 12, kGreen},     {107, 17, kGreen},
      {12, 42, kBlue},        {17, 47, kBlue},        {102, 42, 0xFF000000}, {108, 48, 0xFF000000},
      {24, 14, 0xFF808080},   {60, 45, 0xFF808080},   {14, 30, 0xFF808080},  {60, 30, 0xFFFFFFFF},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.x << "," << row.y);
    EXPECT_PRED3(Near, pixels.at(row.x, row.y), row.colour, 24) << Hex(pixels.at(row.x, row.y));
  }
}

// A premultiplied bitmap holding the pixels.
GdipBitmap BitmapOf(const Pixels& pixels) {
  GdipBitmap bitmap = CreateBitmap(pixels.width, pixels.height, kFormatPargb);
  Gdiplus::GpRect rect(0, 0, pixels.width, pixels.height);
  Gdiplus::BitmapData data{};
  if (gdip::GdipBitmapLockBits(bitmap.get(), &rect, Gdiplus::ImageLockModeWrite, kFormatPargb, &data) == Gdiplus::Ok) {
    for (int y = 0; y < pixels.height; ++y) {
      std::memcpy(static_cast<std::uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride,
                  &pixels.values[static_cast<std::size_t>(y) * pixels.width], static_cast<std::size_t>(pixels.width) * 4);
    }
    gdip::GdipBitmapUnlockBits(bitmap.get(), &data);
  }
  return bitmap;
}

// A shadow frame whose pieces partly draw nothing (its middle) gives the same pixels as drawing all nine pieces
// into the element's picture and putting the whole of it onto the window, and hides without a trace.
TEST_F(PainterTest, AShadowFrameGivesThePixelsOfAllNinePiecesDrawn) {
  // Alpha falling off outwards over 9 pixels, transparent inside, as the skin's shadow frames are.
  GdipBitmap shadow = PatternBitmap(34, 87, [](int x, int y) -> std::uint32_t {
    const int edge = std::min({x, y, 33 - x, 86 - y});
    return edge >= 9 ? 0u : static_cast<std::uint32_t>(12 * (edge + 1)) << 24 | 0x203040u;
  });
  const FloatRect frame{3, 2, 190, 110};
  const FloatMargins margins{12, 12, 12, 12};
  showBackdrop();
  const Pixels before = canvas.pixels();

  GdipBitmap expected = BitmapOf(before);
  {
    GdipBitmap own = CreateBitmap(190, 110);
    {
      GdipGraphics graphics = GraphicsOf(own.get());
      gdip::GdipGraphicsClear(graphics.get(), kTransparent);
      for (const NineSlicePiece& piece : NineSlicePieces(34, 87, {0, 0, frame.width, frame.height}, margins)) {
        DrawImagePart(graphics.get(), shadow.get(), piece.destination, piece.source);
      }
    }
    GdipGraphics window = GraphicsOf(expected.get());
    DrawImageAt(window.get(), own.get(), frame.left, frame.top);
  }

  const int element = CreateElement(canvas.root(), frame.left, frame.top, frame.width, frame.height);
  SetImage(element, shadow.get(), {.nineSlice = margins});
  SetVisible(element, 1);
  const Pixels shown = canvas.pixels();
  EXPECT_EQ(CountDifferences(shown, ReadPixels(expected.get()), 0, 0, 200, 120, 0), 0);
  EXPECT_GT(CountDifferences(shown, before, 3, 2, 190, 12, 0), 1000) << "the ring is drawn";
  EXPECT_EQ(CountDifferences(shown, before, 16, 15, 164, 84, 0), 0) << "the middle is left as it was";

  SetVisible(element, 0);
  EXPECT_EQ(DifferencesEverywhere(canvas.pixels(), before, 0), 0);
}

TEST_F(PainterTest, NaturalModeWithoutSourceRectShowsTheTopLeftAtNaturalSize) {
  auto colour = [](int x, int y) {
    return 0xFF000000u | static_cast<std::uint32_t>(x * 255 / 299) << 16 | static_cast<std::uint32_t>(y * 255 / 149) << 8;
  };
  GdipBitmap image = PatternBitmap(300, 150, colour);
  canvas.picture(canvas.root(), {0, 0, 200, 100}, image.get(), 1);
  Pixels pixels = canvas.pixels();
  for (auto [x, y] : {std::pair{5, 5}, {150, 50}, {190, 90}, {100, 20}}) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    EXPECT_PRED3(Near, pixels.at(x, y), colour(x, y), 3) << Hex(pixels.at(x, y));
  }
  EXPECT_EQ(pixels.at(199, 105) >> 24, 0u);
}

TEST_F(PainterTest, TilingRepeatsTheImageAndTheImageClipLimitsIt) {
  // A 10 × 10 tile: red on its first column, blue elsewhere.
  GdipBitmap tile = PatternBitmap(10, 10, [](int x, int) { return x == 0 ? kRed : kBlue; });
  int tiled = canvas.picture(canvas.root(), {20, 20, 100, 30}, tile.get(), 2);
  Pixels pixels = canvas.pixels();
  for (int x : {20, 30, 60, 110}) EXPECT_PRED3(Near, pixels.at(x, 25), kRed, 2) << x;
  EXPECT_PRED3(Near, pixels.at(25, 45), kBlue, 2);

  SetImage(tiled, tile.get(), {.force = true, .imageClipOn = 1, .imageClipRect = FloatRect{0, 0, 50, 30}});
  pixels = canvas.pixels();
  EXPECT_PRED3(Near, pixels.at(60, 25), kRed, 2);
  EXPECT_EQ(pixels.at(80, 25) >> 24, 0u) << Hex(pixels.at(80, 25));
}

TEST_F(PainterTest, BordersAndTextBackgroundsFollowTheirRules) {
  GdipBitmap red = PatternBitmap(8, 8, [](int, int) { return kRed; });
  int framed = canvas.box(canvas.root(), {10, 10, 50, 30}, 0xFFFFFFFF);
  SetImage(framed, nullptr, {.force = true, .borderColour = kGreen});
  int plain = canvas.box(canvas.root(), {70, 10, 50, 30}, 0xFFFFFFFF);
  SetImage(plain, nullptr, {.force = true, .borderColour = kNoBorder});
  int covered = canvas.picture(canvas.root(), {130, 10, 60, 40}, red.get());
  SetText(covered, ".", {.textBackground = kBlue});

  Pixels pixels = canvas.pixels();
  EXPECT_PRED3(Near, pixels.at(10, 10), kGreen, 2) << Hex(pixels.at(10, 10));
  EXPECT_PRED3(Near, pixels.at(59, 39), kGreen, 2) << Hex(pixels.at(59, 39));
  EXPECT_PRED3(Near, pixels.at(30, 25), 0xFFFFFFFF, 2);
  EXPECT_PRED3(Near, pixels.at(70, 10), 0xFFFFFFFF, 2);
  EXPECT_PRED3(Near, pixels.at(132, 12), kBlue, 2) << Hex(pixels.at(132, 12));
  EXPECT_PRED3(Near, pixels.at(187, 47), kBlue, 2) << Hex(pixels.at(187, 47));
}

TEST_F(PainterTest, PlainTextSitsTwoPixelsLowerWhileTheDefaultFaceIsSongTi) {
  const std::string songTi = Cp936FromUtf16(u"宋体");
  GdipFont font = CreateFont(u"宋体", 24, 0);
  ASSERT_TRUE(font) << "the test prefix maps the face to an installed font";
  int label = canvas.box(canvas.root(), {10, 10, 120, 60}, 0x00FFFFFF);
  SetText(label, Cp936FromUtf16(u"田"), {.font = font.get()});
  std::optional<int> withSongTi = FirstInkRow(canvas.pixels());

  SetUiDefaultFontName(Cp936FromUtf16(u"微软雅黑"));
  Redraw(FindElement(label));
  std::optional<int> withOther = FirstInkRow(canvas.pixels());
  SetUiDefaultFontName(songTi);
  SetText(label, "");

  ASSERT_TRUE(withSongTi && withOther);
  EXPECT_EQ(*withSongTi - *withOther, 2);
}

}  // namespace
}  // namespace tvl::test
