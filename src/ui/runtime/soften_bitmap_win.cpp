#include "ui/runtime/soften_bitmap.h"

#include "ui/runtime/drawing.h"

namespace tvl {

void SoftenBitmap(Gdiplus::GpBitmap* bitmap, int factor) {
  if (bitmap == nullptr || factor < 1) return;
  const int width = ImageWidth(bitmap);
  const int height = ImageHeight(bitmap);
  GdipBitmap reduced = CreateBitmap(static_cast<int>(width / static_cast<double>(factor) / 1.5),
                                    static_cast<int>(height / static_cast<double>(factor) / 1.5),
                                    ImagePixelFormat(bitmap));
  GdipGraphics full = GraphicsOf(bitmap);
  GdipGraphics small = GraphicsOf(reduced.get());
  if (full) {
    gdip::GdipSetSmoothingMode(full.get(), Gdiplus::SmoothingModeNone);
    gdip::GdipSetCompositingQuality(full.get(), Gdiplus::CompositingQualityAssumeLinear);
    gdip::GdipSetInterpolationMode(full.get(), Gdiplus::InterpolationModeHighQuality);
  }
  if (small) {
    gdip::GdipSetInterpolationMode(small.get(), Gdiplus::InterpolationModeHighQualityBicubic);
    gdip::GdipSetPixelOffsetMode(small.get(), Gdiplus::PixelOffsetModeNone);
  }
  const float reducedWidth = static_cast<float>(ImageWidth(reduced.get()));
  const float reducedHeight = static_cast<float>(ImageHeight(reduced.get()));
  DrawImageInto(small.get(), bitmap, {0, 0, reducedWidth, reducedHeight});
  if (full) gdip::GdipGraphicsClear(full.get(), 0x00000000);
  DrawImageInto(full.get(), reduced.get(), {0, 0, static_cast<float>(width), static_cast<float>(height)});
}

}  // namespace tvl
