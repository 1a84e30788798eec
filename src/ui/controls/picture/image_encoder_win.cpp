#include "ui/controls/picture/image_encoder.h"

#include "base/com_ref.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tvl {
namespace {

std::optional<CLSID> EncoderFor(const GUID& format) {
  UINT count = 0;
  UINT size = 0;
  if (gdip::GdipGetImageEncodersSize(&count, &size) != Gdiplus::Ok || count == 0 || size == 0) return std::nullopt;
  // The codec records point at strings stored after them in the same block; 8-byte storage keeps them aligned.
  std::vector<std::uint64_t> block((size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(block.data());
  if (gdip::GdipGetImageEncoders(count, size, codecs) != Gdiplus::Ok) return std::nullopt;
  for (UINT i = 0; i < count; ++i) {
    if (::IsEqualGUID(codecs[i].FormatID, format)) return codecs[i].Clsid;
  }
  return std::nullopt;
}

}  // namespace

Bytes EncodeImage(Gdiplus::GpImage* image, const GUID& format) {
  Bytes bytes;
  if (image == nullptr) return bytes;
  const std::optional<CLSID> encoder = EncoderFor(format);
  if (!encoder) return bytes;
  ComRef<IStream> stream;
  if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, stream.put())) || !stream) return bytes;
  if (gdip::GdipSaveImageToStream(image, stream.get(), &*encoder, nullptr) != Gdiplus::Ok) return bytes;
  HGLOBAL memory = nullptr;
  STATSTG stat{};
  if (FAILED(::GetHGlobalFromStream(stream.get(), &memory)) || FAILED(stream->Stat(&stat, STATFLAG_NONAME))) {
    return bytes;
  }
  const auto* data = static_cast<const std::uint8_t*>(::GlobalLock(memory));
  if (data == nullptr) return bytes;
  bytes.assign(data, data + stat.cbSize.QuadPart);
  ::GlobalUnlock(memory);
  return bytes;
}

}  // namespace tvl
