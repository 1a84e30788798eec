#include "ui/runtime/nine_slice.h"

#include "ui/runtime/drawing.h"

namespace tvl {

void DrawNineSlice(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, float x, float y, float width,
                   float height, const FloatMargins& margins, Gdiplus::GpImageAttributes* attributes) {
  if (graphics == nullptr || image == nullptr) return;
  auto pieces = NineSlicePieces(static_cast<float>(ImageWidth(image)), static_cast<float>(ImageHeight(image)),
                                {x, y, width, height}, margins);
  for (const NineSlicePiece& piece : pieces) {
    // A destination narrower than its margins would give negative sizes, which GDI+ draws mirrored.
    if (piece.destination.width <= 0 || piece.destination.height <= 0) continue;
    if (piece.source.width <= 0 || piece.source.height <= 0) continue;
    DrawImagePart(graphics, image, piece.destination, piece.source, attributes);
  }
}

}  // namespace tvl
