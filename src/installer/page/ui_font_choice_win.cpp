#include "installer/page/ui_font_choice.h"

#include "base/codepage.h"
#include "base/wide_text.h"
#include "ui/runtime/drawing.h"
#include "ui/runtime/gdiplus_state.h"
#include "ui/runtime/ui_default_font.h"

namespace tvl {
namespace {

constexpr float kProbeSize = 12.0f;

bool CanMake(const std::string& name) {
  // The test font goes again at once; only the answer is kept.
  return static_cast<bool>(CreateFont(Utf16FromCp936(name), kProbeSize, 0 /* regular */));
}

// The family of the default font, which GDI+ made from the stock GUI font; empty when there is none or its name
// has no code-page-936 form.
std::string SystemFamilyName() {
  const GdiplusState* state = CurrentGdiplusState();
  if (state == nullptr || state->defaultFont() == nullptr) return {};
  Gdiplus::GpFontFamily* family = nullptr;
  if (gdip::GdipGetFamily(state->defaultFont(), &family) != Gdiplus::Ok) return {};
  GdipFontFamily owner(family);
  WCHAR name[LF_FACESIZE] = {};
  if (gdip::GdipGetFamilyName(family, name, LANG_NEUTRAL) != Gdiplus::Ok) return {};
  return ExactCp936FromUtf16(FromWide(name)).value_or(std::string());
}

}  // namespace

void ChooseUiDefaultFont() {
  static const std::string kYaHei = Cp936FromUtf16(u"微软雅黑");
  for (const std::string& name : {kYaHei, SongTiFontName(), SystemFamilyName()}) {
    if (!name.empty() && CanMake(name)) {
      SetUiDefaultFontName(name);
      return;
    }
  }
}

}  // namespace tvl
