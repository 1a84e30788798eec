#pragma once
// Nine-slice drawing: corners keep their size, edges stretch along their length, the centre both ways.

#include "ui/runtime/element.h"

#include <array>

namespace tvl {

struct NineSlicePiece {
  FloatRect destination;
  FloatRect source;
};

// The pieces in the order top left, top, top right, left, centre, right, bottom left, bottom, bottom right.
// The right and bottom destination edges and the margin sums are whole pixels.
std::array<NineSlicePiece, 9> NineSlicePieces(float imageWidth, float imageHeight, const FloatRect& destination,
                                              const FloatMargins& margins);

// Draws each piece with the attributes (may be null), source unit pixel.
void DrawNineSlice(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, float x, float y, float width,
                   float height, const FloatMargins& margins, Gdiplus::GpImageAttributes* attributes);

}  // namespace tvl
