#include "ui/runtime/gdiplus_state.h"

#include "base/gdi_handles.h"
#include "ui/runtime/drawing.h"
#include "ui/runtime/element_id.h"

namespace tvl {
namespace {

const GdiplusState* current = nullptr;

// The LOGFONT of the stock GUI font, read into GDI+ memory as GDI+ code expects to own such buffers.
GdipFont FontFromDefaultGuiFont() {
  GdipFont font;
  void* buffer = gdip::GdipAlloc(sizeof(LOGFONTW));
  if (buffer == nullptr) return font;
  auto* logFont = static_cast<LOGFONTW*>(buffer);
  if (::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(LOGFONTW), logFont) != 0) {
    const WindowDc screen(nullptr);
    Gdiplus::GpFont* made = nullptr;
    // A failed creation may leave a freed font behind in the out-parameter.
    if (gdip::GdipCreateFontFromLogfontW(screen.get(), logFont, &made) == Gdiplus::Ok) font.reset(made);
  }
  gdip::GdipFree(buffer);
  return font;
}

}  // namespace

GdiplusState::GdiplusState() {
  Gdiplus::GdiplusStartupInput input;
  input.GdiplusVersion = 1;
  input.DebugEventCallback = nullptr;
  input.SuppressBackgroundThread = FALSE;
  input.SuppressExternalCodecs = FALSE;
  ULONG_PTR token = 0;
  // Bound from the system's GDI+ first: without it nothing of GDI+ is called, and the page draws nothing.
  if (BindGdiplus() && gdip::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) library_.reset(token);

  if (started()) {
    pen_ = CreatePen(0xFF000000, 1.0f);
    brush_ = CreateSolidBrush(0xFF000000);
    font_ = FontFromDefaultGuiFont();
    Gdiplus::GpStringFormat* format = nullptr;
    if (gdip::GdipCreateStringFormat(0, LANG_NEUTRAL, &format) == Gdiplus::Ok) format_.reset(format);
    if (format_) {
      gdip::GdipSetStringFormatAlign(format_.get(), Gdiplus::StringAlignmentCenter);
      gdip::GdipSetStringFormatLineAlign(format_.get(), Gdiplus::StringAlignmentCenter);
    }
  }
  SeedElementIds(RandomElementIdSeed());
  current = this;
}

GdiplusState::~GdiplusState() {
  if (current == this) current = nullptr;
  format_.reset();
  font_.reset();
  brush_.reset();
  pen_.reset();
  library_.reset();
}

const GdiplusState* CurrentGdiplusState() { return current; }

}  // namespace tvl
