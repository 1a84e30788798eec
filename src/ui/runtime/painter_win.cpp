#include "ui/runtime/painter.h"

#include "base/wide_text.h"
#include "ui/runtime/drawing.h"
#include "ui/runtime/element_geometry.h"
#include "ui/runtime/element_table.h"
#include "ui/runtime/gdiplus_state.h"
#include "ui/runtime/glow_text.h"
#include "ui/runtime/nine_slice.h"
#include "ui/runtime/ui_default_font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <optional>
#include <vector>

namespace tvl {
namespace {

constexpr double kEpsilon = 1e-7;
constexpr float kSongTiTextShift = 2.0f;

bool HasArea(const FloatRect& rect) { return rect.width > kEpsilon && rect.height > kEpsilon; }

void ReleaseSnapshot(Element& element) {
  if (element.snapshot != nullptr) gdip::GdipDisposeImage(element.snapshot);
  element.snapshot = nullptr;
}

// Puts back what lay under the element's visible rect when it was last painted.
void RestoreSnapshot(Gdiplus::GpGraphics* graphics, const Element& element) {
  ClipScope clip(graphics);
  SetClip(graphics, element.visibleRect, Gdiplus::CombineModeIntersect);
  if (graphics != nullptr) gdip::GdipGraphicsClear(graphics, kTransparent);
  if (element.snapshot != nullptr) DrawImageAt(graphics, element.snapshot, element.visibleRect.left, element.visibleRect.top);
}

// Draws the element's image; for a nine-slice image, returns the areas of the element the drawn pieces cover when
// some pieces were left out as drawing nothing (nullopt: the image may cover the whole element).
std::optional<std::vector<FloatRect>> DrawElementImage(Gdiplus::GpGraphics* graphics, const Element& element,
                                                       float width, float height) {
  if (element.image == nullptr) return std::nullopt;
  if (element.imageClipOn == 1) SetClip(graphics, element.imageClipRect, Gdiplus::CombineModeReplace);
  const FloatMargins& m = element.nineSlice;
  const bool nineSlice = std::abs(m.left) > kEpsilon || std::abs(m.top) > kEpsilon || std::abs(m.right) > kEpsilon ||
                         std::abs(m.bottom) > kEpsilon;
  if (nineSlice) {
    const std::array<bool, 9> skipped =
        DrawNineSlice(graphics, element.image, 0, 0, width, height, m, element.imageAttributes);
    if (std::find(skipped.begin(), skipped.end(), true) == skipped.end()) return std::nullopt;
    const auto pieces = NineSlicePieces(static_cast<float>(ImageWidth(element.image)),
                                        static_cast<float>(ImageHeight(element.image)), {0, 0, width, height}, m);
    return DrawnAreas(pieces, skipped, static_cast<int>(width), static_cast<int>(height));
  }
  const FloatRect whole{0, 0, width, height};
  switch (element.imageMode) {
    case static_cast<int>(ImageMode::Stretch):
      DrawImagePart(graphics, element.image, whole,
                    {0, 0, static_cast<float>(ImageWidth(element.image)),
                     static_cast<float>(ImageHeight(element.image))},
                    element.imageAttributes);
      break;
    case static_cast<int>(ImageMode::Natural):
      DrawImagePart(graphics, element.image, whole, element.sourceRectOn == 1 ? element.sourceRect : whole,
                    element.imageAttributes);
      break;
    case static_cast<int>(ImageMode::Tile): {
      GdipBrush texture = CreateTextureBrush(element.image, Gdiplus::WrapModeTile);
      FillRect(graphics, texture.get(), whole);
      break;
    }
    default:
      break;
  }
  return std::nullopt;
}

void DrawElementText(Gdiplus::GpGraphics* graphics, Element& element, float width, float height) {
  if (element.text.empty()) return;
  const GdiplusState* state = CurrentGdiplusState();
  if (element.textBackground != 0) {
    GdipBrush background = CreateSolidBrush(element.textBackground);
    FillRect(graphics, background.get(), {0, 0, width, height});
  }
  Gdiplus::GpStringFormat* format =
      element.stringFormat ? element.stringFormat : (state ? state->defaultStringFormat() : nullptr);
  if (element.effectKind == 1) {
    GlowTextStyle style;
    style.textColour = element.textColour;
    style.fontName = element.fontName;
    style.fontSize = element.fontSize;
    style.fontStyle = element.fontStyle;
    style.format = format;
    style.glowColour = element.effectColour;
    style.renderingHint = element.renderingHint;
    style.softeningFactor = 2;
    DrawGlowText(graphics, {0, 0, width, height}, element.text, style);
    return;
  }
  if (element.renderingHint == 0) element.renderingHint = Gdiplus::TextRenderingHintAntiAliasGridFit;
  if (graphics != nullptr) {
    gdip::GdipSetTextRenderingHint(graphics, static_cast<Gdiplus::TextRenderingHint>(element.renderingHint));
  }
  Gdiplus::GpFont* font = element.font ? element.font : (state ? state->defaultFont() : nullptr);
  Gdiplus::GpBrush* brush = element.textBrush ? element.textBrush : (state ? state->defaultBrush() : nullptr);
  const float shift = UiDefaultFontName() == SongTiFontName() ? kSongTiTextShift : 0.0f;
  const Gdiplus::RectF layout(0, shift, width, height);
  if (graphics != nullptr && font != nullptr && brush != nullptr) {
    gdip::GdipDrawString(graphics, Wide(element.text),
                         static_cast<INT>(element.text.size()), font, &layout, format, brush);
  }
}

// Every other pixel of the element's edge, as Windows marks the focused control; pixel by pixel, so the dots stay
// sharp wherever the element lies.
void DrawFocusMark(Gdiplus::GpGraphics* graphics, float width, float height) {
  constexpr Argb kFocusMarkColour = 0xFF303030;
  GdipBrush brush = CreateSolidBrush(kFocusMarkColour);
  const int right = static_cast<int>(width) - 1;
  const int bottom = static_cast<int>(height) - 1;
  if (right < 1 || bottom < 1) return;
  for (int x = 0; x <= right; x += 2) {
    FillRect(graphics, brush.get(), {static_cast<float>(x), 0, 1, 1});
    FillRect(graphics, brush.get(), {static_cast<float>(x), static_cast<float>(bottom), 1, 1});
  }
  for (int y = 2; y < bottom; y += 2) {
    FillRect(graphics, brush.get(), {0, static_cast<float>(y), 1, 1});
    FillRect(graphics, brush.get(), {static_cast<float>(right), static_cast<float>(y), 1, 1});
  }
}

// Whether the rect lies on whole pixels, where drawing a picture taken from it puts back exactly its pixels.
bool WholePixelRect(const FloatRect& rect) {
  return rect.left == std::trunc(rect.left) && rect.top == std::trunc(rect.top) &&
         rect.width == std::trunc(rect.width) && rect.height == std::trunc(rect.height);
}

// Steps 1 to 6 of painting one shown element with a visible area. A snapshot taken just now from the picture
// holds exactly what lies under the element, so putting it back changes nothing and is left out.
void PaintElement(Gdiplus::GpGraphics* windowGraphics, Element& element, bool freshSnapshot) {
  ClipScope windowClip(windowGraphics);
  if (!(freshSnapshot && element.snapshot != nullptr && WholePixelRect(element.visibleRect))) {
    RestoreSnapshot(windowGraphics, element);
  }
  SetClip(windowGraphics, element.visibleRect, Gdiplus::CombineModeIntersect);

  const float width = std::trunc(element.rect.width);
  const float height = std::trunc(element.rect.height);
  // An element that is only its fill colour: a transparent one draws nothing, an opaque one on whole pixels is
  // the same pixels filled straight into the picture, without a bitmap of its own.
  const bool fillOnly = element.image == nullptr && element.text.empty() && element.borderColour == kNoBorder &&
                        element.focusMarked == 0;
  if (fillOnly && (element.fillColour >> 24) == 0) return;
  if (fillOnly && (element.fillColour >> 24) == 0xFF && element.absoluteX == std::trunc(element.absoluteX) &&
      element.absoluteY == std::trunc(element.absoluteY)) {
    GdipBrush brush = CreateSolidBrush(element.fillColour);
    FillRect(windowGraphics, brush.get(), {element.absoluteX, element.absoluteY, width, height});
    return;
  }
  GdipBitmap bitmap = CreateBitmap(static_cast<int>(width), static_cast<int>(height));
  GdipGraphics graphics = GraphicsOf(bitmap.get());
  if (graphics) gdip::GdipGraphicsClear(graphics.get(), element.fillColour);

  const std::optional<std::vector<FloatRect>> imageAreas = DrawElementImage(graphics.get(), element, width, height);
  DrawElementText(graphics.get(), element, width, height);
  if (element.borderColour != kNoBorder) {
    GdipPen pen = CreatePen(element.borderColour, 1.0f);
    DrawRect(graphics.get(), pen.get(), {0, 0, element.visibleRect.width - 1, element.visibleRect.height - 1});
  }
  if (element.focusMarked != 0) DrawFocusMark(graphics.get(), width, height);
  graphics.reset();
  // Where only parts of a nine-slice image were drawn on a transparent fill (a shadow frame around a window),
  // only those parts are put onto the picture: the rest of the element's bitmap is transparent and would change
  // nothing.
  const bool partsOnly = imageAreas && (element.fillColour >> 24) == 0 && element.text.empty() &&
                         element.borderColour == kNoBorder && element.focusMarked == 0 &&
                         element.absoluteX == std::trunc(element.absoluteX) &&
                         element.absoluteY == std::trunc(element.absoluteY);
  if (!partsOnly) {
    DrawImageAt(windowGraphics, bitmap.get(), element.absoluteX, element.absoluteY);
    return;
  }
  for (const FloatRect& area : *imageAreas) {
    DrawImagePart(windowGraphics, bitmap.get(),
                  {element.absoluteX + area.left, element.absoluteY + area.top, area.width, area.height}, area);
  }
}

}  // namespace

void PaintSubtree(int position, Gdiplus::GpGraphics* windowGraphics, Gdiplus::GpBitmap* windowBitmap, bool relayout,
                  bool newSnapshot) {
  ElementList& table = ElementTable();
  if (position < 1 || static_cast<std::size_t>(position) > table.size()) return;
  std::deque<int> work{position};
  bool hiddenSeen = false;
  while (!work.empty()) {
    const int current = work.front();
    work.pop_front();
    Element& element = table[static_cast<std::size_t>(current - 1)];

    if (element.parent != 0) {
      int parentPosition = FindElement(table, element.parent);
      if (relayout && parentPosition != 0) LayOutChild(element, table[static_cast<std::size_t>(parentPosition - 1)]);
      if (relayout || newSnapshot) {
        ReleaseSnapshot(element);
        if (HasArea(element.visibleRect)) element.snapshot = CloneArea(windowBitmap, element.visibleRect).release();
      }
    } else if (relayout) {
      RECT window{};
      ::GetWindowRect(element.window, &window);
      LayOutRoot(element, static_cast<float>(window.right - window.left),
                 static_cast<float>(window.bottom - window.top));
    }

    if (IsShown(table, element.id)) {
      if (HasArea(element.visibleRect)) PaintElement(windowGraphics, element, relayout || newSnapshot);
    } else if (!hiddenSeen) {
      if (element.snapshot != nullptr) RestoreSnapshot(windowGraphics, element);
      if (!relayout && !newSnapshot) return;
      // Hidden descendants lie inside this element's rect, so this one erase already covered them.
      hiddenSeen = true;
    }

    const int parentId = element.id;
    for (std::size_t j = static_cast<std::size_t>(current); j < table.size(); ++j) {
      if (table[j].parent == parentId) work.push_back(static_cast<int>(j + 1));
    }
  }
}

}  // namespace tvl
