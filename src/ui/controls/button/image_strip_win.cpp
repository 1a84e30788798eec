#include "ui/controls/button/image_strip.h"

#include "ui/runtime/drawing.h"
#include "ui/runtime/image_bytes.h"

#include <algorithm>
#include <cstdint>

namespace tvl {
namespace {

GdipBitmap CutFrame(Gdiplus::GpImage* strip, std::int64_t left, int width, int height) {
  GdipBitmap frame = CreateBitmap(width, height);
  GdipGraphics graphics = GraphicsOf(frame.get());
  if (!graphics) return {};
  gdip::GdipGraphicsClear(graphics.get(), 0);
  // Only the part that lies on the strip is copied: GDI+ would make up the pixels past its edge.
  const std::int64_t onStrip = std::min<std::int64_t>(width, ImageWidth(strip) - left);
  if (onStrip <= 0) return frame;
  // A plain pixel copy: no blending with the cleared frame, no sampling across the neighbouring frame.
  gdip::GdipSetCompositingMode(graphics.get(), Gdiplus::CompositingModeSourceCopy);
  gdip::GdipSetInterpolationMode(graphics.get(), Gdiplus::InterpolationModeNearestNeighbor);
  gdip::GdipSetPixelOffsetMode(graphics.get(), Gdiplus::PixelOffsetModeHalf);
  const auto copied = static_cast<float>(onStrip);
  const auto tall = static_cast<float>(height);
  DrawImagePart(graphics.get(), strip, {0, 0, copied, tall}, {static_cast<float>(left), 0, copied, tall});
  return frame;
}

}  // namespace

std::vector<GdipBitmap> CutImageStrip(ByteView strip, int count, std::optional<int> frameWidth) {
  std::vector<GdipBitmap> frames;
  if (count <= 0) return frames;
  Gdiplus::GpImage* image = ImageFromBytes(strip);
  if (image == nullptr) return frames;
  const int width = frameWidth.value_or(0) != 0 ? *frameWidth : ImageWidth(image) / count;
  const int height = ImageHeight(image);
  for (int i = 0; i < count; ++i) frames.push_back(CutFrame(image, std::int64_t{i} * width, width, height));
  ReleaseImage(image);
  return frames;
}

}  // namespace tvl
