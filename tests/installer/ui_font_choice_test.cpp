#include "installer/page/ui_font_choice.h"

#include "base/codepage.h"
#include "ui/runtime/drawing.h"
#include "ui/runtime/gdiplus_state.h"
#include "ui/runtime/ui_default_font.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

// The harness maps 微软雅黑 to an installed face, as a Chinese Windows has it, and then the choice is that face.
// The locale test also runs this in a prefix without the mapping, like a system without the Chinese faces:
// there the choice must still be a face GDI+ can make, or every text that has no font of its own would go.
TEST(UiFontChoice, ChoosesYaHeiOrElseAFaceGdiplusCanMake) {
  GdiplusState gdiplus;
  ASSERT_TRUE(gdiplus.started());
  const std::string yaHei = Cp936FromUtf16(u"微软雅黑");
  const bool yaHeiAvailable = static_cast<bool>(CreateFont(Utf16FromCp936(yaHei), 12.0f, 0));
  SetUiDefaultFontName(SongTiFontName());
  ChooseUiDefaultFont();
  if (yaHeiAvailable) {
    EXPECT_EQ(UiDefaultFontName(), yaHei);
  }
  EXPECT_TRUE(CreateFont(Utf16FromCp936(UiDefaultFontName()), 12.0f, 0))
      << "the default face cannot be made: " << UiDefaultFontName();
}

}  // namespace
}  // namespace tvl
