#include "ui/runtime/nine_slice.h"

#include "ui/runtime/drawing.h"

namespace tvl {
namespace {

// The pieces that draw nothing, read from the image's alpha; none when its pixels cannot be read.
std::array<bool, 9> PiecesDrawingNothing(Gdiplus::GpImage* image, const std::array<NineSlicePiece, 9>& pieces) {
  Gdiplus::ImageType type = Gdiplus::ImageTypeUnknown;
  if (gdip::GdipGetImageType(image, &type) != Gdiplus::Ok || type != Gdiplus::ImageTypeBitmap) return {};
  auto* bitmap = static_cast<Gdiplus::GpBitmap*>(image);
  const int width = ImageWidth(image);
  const int height = ImageHeight(image);
  const Gdiplus::GpRect whole(0, 0, width, height);
  Gdiplus::BitmapData data{};
  if (gdip::GdipBitmapLockBits(bitmap, &whole, Gdiplus::ImageLockModeRead, kFormatArgb, &data) != Gdiplus::Ok) {
    return {};
  }
  const auto* first = static_cast<const unsigned char*>(data.Scan0);
  const std::array<bool, 9> transparent = TransparentPieces(pieces, width, height, [&](int x, int y) {
    // Blue, green, red, alpha in memory.
    return static_cast<int>(first[static_cast<std::ptrdiff_t>(y) * data.Stride + x * 4 + 3]);
  });
  gdip::GdipBitmapUnlockBits(bitmap, &data);
  return transparent;
}

}  // namespace

std::array<bool, 9> DrawNineSlice(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, float x, float y,
                                  float width, float height, const FloatMargins& margins,
                                  Gdiplus::GpImageAttributes* attributes) {
  if (graphics == nullptr || image == nullptr) return {};
  auto pieces = NineSlicePieces(static_cast<float>(ImageWidth(image)), static_cast<float>(ImageHeight(image)),
                                {x, y, width, height}, margins);
  const std::array<bool, 9> skipped = PiecesDrawingNothing(image, pieces);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const NineSlicePiece& piece = pieces[i];
    if (skipped[i]) continue;
    // A destination narrower than its margins would give negative sizes, which GDI+ draws mirrored.
    if (piece.destination.width <= 0 || piece.destination.height <= 0) continue;
    if (piece.source.width <= 0 || piece.source.height <= 0) continue;
    DrawImagePart(graphics, image, piece.destination, piece.source, attributes);
  }
  return skipped;
}

}  // namespace tvl
