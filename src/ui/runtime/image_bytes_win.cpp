#include "ui/runtime/image_bytes.h"

#include "ui/runtime/gdiplus_owners.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tvl {
namespace {

// The stream is kept with the image: GDI+ may read from it for as long as the image lives, and releasing it
// with the image is what keeps it from leaking.
struct LoadedImage {
  HGLOBAL memory = nullptr;
  IStream* stream = nullptr;
  Gdiplus::GpImage* image = nullptr;
};

// Entries still listed at exit are dropped without disposing: GDI+ is already shut down by then.
std::vector<LoadedImage>& LoadedImages() {
  static std::vector<LoadedImage> list;
  return list;
}

}  // namespace

Gdiplus::GpImage* ImageFromBytes(ByteView bytes) {
  if (bytes.empty()) return nullptr;
  HGLOBAL memory = ::GlobalAlloc(GMEM_FIXED, bytes.size());
  if (memory == nullptr) return nullptr;
  void* target = ::GlobalLock(memory);
  if (target == nullptr) {
    ::GlobalFree(memory);
    return nullptr;
  }
  std::memcpy(target, bytes.data(), bytes.size());
  ::GlobalUnlock(memory);

  IStream* stream = nullptr;
  if (FAILED(::CreateStreamOnHGlobal(memory, FALSE, &stream)) || stream == nullptr) {
    ::GlobalFree(memory);
    return nullptr;
  }
  Gdiplus::GpImage* image = nullptr;
  if (gdip::GdipLoadImageFromStream(stream, &image) != Gdiplus::Ok || image == nullptr) {
    stream->Release();
    ::GlobalFree(memory);
    return nullptr;
  }
  LoadedImages().push_back({memory, stream, image});
  return image;
}

bool ReleaseImage(Gdiplus::GpImage*& image) {
  if (image == nullptr) return false;
  std::vector<LoadedImage>& list = LoadedImages();
  auto entry = std::find_if(list.begin(), list.end(), [&](const LoadedImage& e) { return e.image == image; });
  gdip::GdipDisposeImage(image);
  if (entry != list.end()) {
    entry->stream->Release();
    ::GlobalFree(entry->memory);
    list.erase(entry);
  }
  image = nullptr;
  return true;
}

bool ReleaseImage(Gdiplus::GpBitmap*& bitmap) {
  Gdiplus::GpImage* image = bitmap;
  bool released = ReleaseImage(image);
  bitmap = nullptr;
  return released;
}

std::size_t LoadedImageCount() { return LoadedImages().size(); }

}  // namespace tvl
