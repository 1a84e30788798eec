#include "ui/runtime/glow_text.h"

#include "base/codepage.h"
#include "base/wide_text.h"
#include "ui/runtime/drawing.h"
#include "ui/runtime/gdiplus_state.h"
#include "ui/runtime/soften_bitmap.h"
#include "ui/runtime/ui_default_font.h"

#include <cmath>

namespace tvl {
namespace {

constexpr int kSmallestGlowFontSize = 9;
constexpr int kGlowFontSize = 12;

Gdiplus::GpStringFormat* FormatOrDefault(Gdiplus::GpStringFormat* format) {
  if (format != nullptr) return format;
  const GdiplusState* state = CurrentGdiplusState();
  return state ? state->defaultStringFormat() : nullptr;
}

}  // namespace

void DrawGlowText(Gdiplus::GpGraphics* graphics, const FloatRect& rect, const std::u16string& text,
                  const GlowTextStyle& style) {
  if (text.empty() || graphics == nullptr) return;
  const float size = static_cast<float>(style.fontSize <= kSmallestGlowFontSize ? kGlowFontSize : style.fontSize);
  const std::string& faceName = style.fontName.empty() ? UiDefaultFontName() : style.fontName;
  const std::u16string face = Utf16FromCp936(faceName);
  // Wine refuses a null format when adding a string to a path.
  Gdiplus::GpStringFormat* format = FormatOrDefault(style.format);

  const float glowWidth = std::trunc(rect.width + rect.width * 0.05f);
  const float glowHeight = std::trunc(rect.height);
  GdipBitmap glow = CreateBitmap(static_cast<int>(glowWidth), static_cast<int>(glowHeight));
  GdipGraphics glowGraphics = GraphicsOf(glow.get());
  Translate(graphics, rect.left, rect.top);

  GdipFont font = CreateFont(face, size, style.fontStyle);
  {
    GdipPath path = CreatePath(Gdiplus::FillModeAlternate);
    GdipFontFamily family = CreateFontFamily(face);
    GdipMatrix matrix = CreateIdentityMatrix();
    GdipPen pen = CreatePen(style.glowColour, 1.0f);
    const Gdiplus::RectF layout(0, 0, glowWidth, glowHeight);
    if (path && family) {
      gdip::GdipAddPathString(path.get(), Wide(text),
                              static_cast<INT>(text.size()), family.get(), style.fontStyle, size, &layout, format);
      gdip::GdipWidenPath(path.get(), pen.get(), matrix.get(), 1.0f);
      if (glowGraphics) gdip::GdipDrawPath(glowGraphics.get(), pen.get(), path.get());
    }
  }

  SoftenBitmap(glow.get(), style.softeningFactor == 0 ? 2 : style.softeningFactor);
  DrawImageAt(graphics, glow.get(), 0, 0);

  gdip::GdipSetTextRenderingHint(graphics, static_cast<Gdiplus::TextRenderingHint>(
                                               style.renderingHint == 0 ? Gdiplus::TextRenderingHintAntiAliasGridFit
                                                                        : style.renderingHint));
  const float shift = faceName == SongTiFontName() ? 1.0f : 0.0f;
  GdipBrush brush = CreateSolidBrush(style.textColour);
  const Gdiplus::RectF textRect(0, shift, glowWidth, glowHeight);
  if (font) {
    gdip::GdipDrawString(graphics, Wide(text), static_cast<INT>(text.size()),
                         font.get(), &textRect, format, brush.get());
  }

  ResetTransform(graphics);
  gdip::GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintSystemDefault);
}

}  // namespace tvl
