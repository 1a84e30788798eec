#pragma once
// Glow text: the letters over a softened outline of themselves in the glow colour.

#include "ui/runtime/element.h"

#include <string>

namespace tvl {

struct GlowTextStyle {
  Argb textColour = 0xFF000000;
  std::string fontName;  // code-page-936; empty: the UI default font name
  int fontSize = 0;      // 9 or less: 12
  int fontStyle = 0;
  Gdiplus::GpStringFormat* format = nullptr;  // null: the default string format
  Argb glowColour = 0;
  int renderingHint = 0;  // 0: anti-alias with grid fit
  int softeningFactor = 2;
};

// Draws into rect of graphics; leaves the world transform reset and the text rendering hint at 0.
void DrawGlowText(Gdiplus::GpGraphics* graphics, const FloatRect& rect, const std::u16string& text,
                  const GlowTextStyle& style);

}  // namespace tvl
