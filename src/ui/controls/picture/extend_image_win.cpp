#include "ui/controls/picture/extend_image.h"

#include "ui/controls/releasable_image.h"
#include "ui/runtime/drawing.h"

namespace tvl {
namespace {

constexpr float kBlendLength = 100;

// What the picture shrinks to in a single pixel, made opaque.
Argb AverageColour(Gdiplus::GpImage* picture, float width, float height) {
  GdipBitmap pixel = CreateBitmap(1, 1);
  {
    GdipGraphics graphics = GraphicsOf(pixel.get());
    DrawImagePart(graphics.get(), picture, {0, 0, 1, 1}, {0, 0, width, height});
  }
  Gdiplus::ARGB colour = 0;
  if (pixel) gdip::GdipBitmapGetPixel(pixel.get(), 0, 0, &colour);
  return colour | 0xFF000000u;
}

void FillBlend(Gdiplus::GpGraphics* graphics, Gdiplus::PointF from, Gdiplus::PointF to, Argb colour,
               const FloatRect& area) {
  Gdiplus::GpLineGradient* brush = nullptr;
  if (gdip::GdipCreateLineBrush(&from, &to, colour & 0x00FFFFFFu, colour | 0xFF000000u, Gdiplus::WrapModeTile,
                                &brush) != Gdiplus::Ok) {
    return;
  }
  GdipBrush owner(brush);
  FillRect(graphics, owner.get(), area);
}

}  // namespace

GdipBitmap ExtendImage(int width, int height, ByteView picture) {
  if (width <= 0 || height <= 0) return {};
  ReleasableImage decoded(ImageFromBytes(picture));
  if (!decoded) return {};
  GdipBitmap bitmap = CreateBitmap(width, height);
  GdipGraphics graphics = GraphicsOf(bitmap.get());
  if (!graphics) return {};

  const auto pw = static_cast<float>(ImageWidth(decoded.get()));
  const auto ph = static_cast<float>(ImageHeight(decoded.get()));
  const Argb average = AverageColour(decoded.get(), pw, ph);
  gdip::GdipGraphicsClear(graphics.get(), average);
  DrawImageAt(graphics.get(), decoded.get(), 0, 0);
  FillBlend(graphics.get(), {pw - kBlendLength, 0}, {pw, 0}, average, {pw - kBlendLength, 0, kBlendLength, ph});
  FillBlend(graphics.get(), {0, ph - kBlendLength}, {0, ph}, average, {0, ph - kBlendLength, pw, kBlendLength});
  return bitmap;
}

}  // namespace tvl
