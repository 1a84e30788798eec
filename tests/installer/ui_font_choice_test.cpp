#include "installer/ui_font_choice.h"

#include "base/codepage.h"
#include "ui/runtime/gdiplus_state.h"
#include "ui/runtime/ui_default_font.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

// The harness maps 微软雅黑 to an installed face, as a Chinese Windows has it; a face GDI+ cannot find leaves
// the name alone.
TEST(UiFontChoice, TakesYaHeiWhenGdiplusCanMakeIt) {
  GdiplusState gdiplus;
  ASSERT_TRUE(gdiplus.started());
  SetUiDefaultFontName(SongTiFontName());
  ChooseUiDefaultFont();
  EXPECT_EQ(UiDefaultFontName(), Cp936FromUtf16(u"微软雅黑"));
}

}  // namespace
}  // namespace tvl
