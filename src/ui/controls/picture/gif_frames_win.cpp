#include "ui/controls/picture/gif_frames.h"

#include "base/bytes.h"

#include <algorithm>
#include <cstdint>

namespace tvl {
namespace {

// FrameDimensionTime {6AEDBD6D-3FB5-418A-83A6-7F45229DC872}.
constexpr GUID kFrameDimensionTime = {0x6AEDBD6D, 0x3FB5, 0x418A, {0x83, 0xA6, 0x7F, 0x45, 0x22, 0x9D, 0xC8, 0x72}};
constexpr PROPID kFrameDelayTag = 0x5100;

}  // namespace

int TimeFrameCount(Gdiplus::GpImage* image) {
  UINT count = 0;
  if (image == nullptr || gdip::GdipImageGetFrameCount(image, &kFrameDimensionTime, &count) != Gdiplus::Ok) return 0;
  return static_cast<int>(count);
}

std::vector<int> FrameDelays(Gdiplus::GpImage* image) {
  std::vector<int> delays;
  UINT size = 0;
  if (image == nullptr || gdip::GdipGetPropertyItemSize(image, kFrameDelayTag, &size) != Gdiplus::Ok ||
      size < sizeof(Gdiplus::PropertyItem)) {
    return delays;
  }
  // PropertyItem points into the same block, right after itself; 8-byte storage keeps that pointer aligned.
  std::vector<std::uint64_t> block((size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
  auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(block.data());
  if (gdip::GdipGetPropertyItem(image, kFrameDelayTag, size, item) != Gdiplus::Ok || item->value == nullptr) {
    return delays;
  }
  // The stated length is trusted only as far as the block GDI+ filled reaches.
  const auto* begin = static_cast<const std::uint8_t*>(item->value);
  const auto* end = reinterpret_cast<const std::uint8_t*>(block.data()) + size;
  if (begin < reinterpret_cast<const std::uint8_t*>(block.data()) || begin > end) return delays;
  const std::size_t available = static_cast<std::size_t>(end - begin);
  const std::size_t length = std::min<std::size_t>(item->length, available);
  ByteView values(begin, length);
  for (std::size_t offset = 0; offset + 4 <= values.size(); offset += 4) {
    delays.push_back(static_cast<int>(ReadU32Le(values, offset)));
  }
  return delays;
}

bool SelectTimeFrame(Gdiplus::GpImage* image, int index) {
  if (image == nullptr || index < 0) return false;
  return gdip::GdipImageSelectActiveFrame(image, &kFrameDimensionTime, static_cast<UINT>(index)) == Gdiplus::Ok;
}

}  // namespace tvl
