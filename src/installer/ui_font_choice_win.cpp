#include "installer/ui_font_choice.h"

#include "base/codepage.h"
#include "ui/runtime/drawing.h"
#include "ui/runtime/ui_default_font.h"

namespace tvl {

void ChooseUiDefaultFont() {
  static const std::string kYaHei = Cp936FromUtf16(u"微软雅黑");
  // The test font goes again at the end of this scope; only the name is kept.
  GdipFont probe = CreateFont(Utf16FromCp936(kYaHei), 12.0f, 0 /* regular */);
  if (probe) SetUiDefaultFontName(kYaHei);
}

}  // namespace tvl
