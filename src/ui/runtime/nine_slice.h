#pragma once
// Nine-slice drawing: corners keep their size, edges stretch along their length, the centre both ways.

#include "ui/runtime/element.h"

#include <array>
#include <functional>
#include <vector>

namespace tvl {

struct NineSlicePiece {
  FloatRect destination;
  FloatRect source;
};

// The pieces in the order top left, top, top right, left, centre, right, bottom left, bottom, bottom right.
// The right and bottom destination edges and the margin sums are whole pixels.
std::array<NineSlicePiece, 9> NineSlicePieces(float imageWidth, float imageHeight, const FloatRect& destination,
                                              const FloatMargins& margins);

// How far an interpolation may read beyond the edge of a piece's source: two pixels (bicubic reads two).
inline constexpr int kInterpolationReach = 2;

// Which pieces draw nothing: those whose source, with kInterpolationReach pixels around it inside the image, has
// alpha 0 throughout (a shadow frame's middle). alphaAt(x, y) is the image's alpha at a pixel; a piece without
// area counts as drawing nothing.
std::array<bool, 9> TransparentPieces(const std::array<NineSlicePiece, 9>& pieces, int imageWidth, int imageHeight,
                                      const std::function<int(int, int)>& alphaAt);

// The whole-pixel areas of the destination the drawn pieces can touch: each drawn piece's destination with a
// pixel around it for edges between pixels, inside width × height. Nothing else of the picture changes.
std::vector<FloatRect> DrawnAreas(const std::array<NineSlicePiece, 9>& pieces, const std::array<bool, 9>& skipped,
                                  int width, int height);

// Draws each piece with the attributes (may be null), source unit pixel, except the pieces that draw nothing
// (TransparentPieces); the attributes of elements only scale alpha, so a transparent source stays transparent.
// Returns which pieces were left out.
std::array<bool, 9> DrawNineSlice(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, float x, float y,
                                  float width, float height, const FloatMargins& margins,
                                  Gdiplus::GpImageAttributes* attributes);

}  // namespace tvl
