#include "ui/runtime/gdiplus_state.h"

#include "ui/runtime/drawing.h"
#include "ui/runtime/element_id.h"

#include <gtest/gtest.h>

namespace tvl::test {

extern int firstElementIdAfterStartUp;

namespace {

TEST(GdiplusState, StartsGdiplusWithTheDefaultsPaintersFallBackOn) {
  const GdiplusState* state = CurrentGdiplusState();
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(state->started());

  Gdiplus::ARGB colour = 0;
  Gdiplus::REAL width = 0;
  ASSERT_NE(state->defaultPen(), nullptr);
  gdip::GdipGetPenColor(state->defaultPen(), &colour);
  gdip::GdipGetPenWidth(state->defaultPen(), &width);
  EXPECT_EQ(colour, 0xFF000000u);
  EXPECT_FLOAT_EQ(width, 1.0f);

  ASSERT_NE(state->defaultBrush(), nullptr);
  gdip::GdipGetSolidFillColor(reinterpret_cast<Gdiplus::GpSolidFill*>(state->defaultBrush()), &colour);
  EXPECT_EQ(colour, 0xFF000000u);

  Gdiplus::StringAlignment horizontal{}, vertical{};
  ASSERT_NE(state->defaultStringFormat(), nullptr);
  gdip::GdipGetStringFormatAlign(state->defaultStringFormat(), &horizontal);
  gdip::GdipGetStringFormatLineAlign(state->defaultStringFormat(), &vertical);
  EXPECT_EQ(horizontal, Gdiplus::StringAlignmentCenter);
  EXPECT_EQ(vertical, Gdiplus::StringAlignmentCenter);

  // Made from the stock GUI font's LOGFONT. Wine's stock GUI font names the face "MS Shell Dlg", a substitute
  // that its GDI+ cannot resolve; then the default font stays null rather than dangling.
  LOGFONTW logFont{};
  ASSERT_NE(::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont), 0);
  Gdiplus::GpFontFamily* family = nullptr;
  const bool faceKnown = gdip::GdipCreateFontFamilyFromName(logFont.lfFaceName, nullptr, &family) == Gdiplus::Ok;
  if (faceKnown) gdip::GdipDeleteFontFamily(family);
  EXPECT_EQ(state->defaultFont() != nullptr, faceKnown);
  if (state->defaultFont() != nullptr) {
    Gdiplus::REAL size = 0;
    gdip::GdipGetFontSize(state->defaultFont(), &size);
    EXPECT_GT(size, 0);
  }
}

TEST(GdiplusState, SharedDefaultsSurviveTheDeleteHelpers) {
  const GdiplusState* state = CurrentGdiplusState();
  Gdiplus::GpBrush* shared = state->defaultBrush();
  Gdiplus::GpPen* sharedPen = state->defaultPen();
  DeleteBrushUnlessDefault(shared);
  DeletePenUnlessDefault(sharedPen);
  EXPECT_EQ(shared, nullptr);
  Gdiplus::ARGB colour = 0;
  EXPECT_EQ(gdip::GdipGetSolidFillColor(reinterpret_cast<Gdiplus::GpSolidFill*>(state->defaultBrush()), &colour),
            Gdiplus::Ok);
  EXPECT_EQ(gdip::GdipGetPenColor(state->defaultPen(), &colour), Gdiplus::Ok);

  Gdiplus::GpBrush* own = CreateSolidBrush(0xFF123456).release();
  DeleteBrushUnlessDefault(own);
  EXPECT_EQ(own, nullptr);
  Gdiplus::GpFont* font = CreateFont(u"宋体", 12, 0).release();
  DeleteFontUnlessDefault(font);
  EXPECT_EQ(font, nullptr);
}

TEST(GdiplusState, SeedsTheElementIdsAtStartUp) {
  EXPECT_GE(firstElementIdAfterStartUp, kElementIdSeedLow + 1);
  EXPECT_LE(firstElementIdAfterStartUp, kElementIdSeedHigh + 1);
}

}  // namespace
}  // namespace tvl::test
