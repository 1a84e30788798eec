#include "ui/runtime/image_bytes.h"

#include "base/memory_stream.h"
#include "ui/runtime/gdiplus_owners.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tvl {
namespace {

// The stream is kept with the image: GDI+ may read from it for as long as the image lives, and releasing it
// with the image is what keeps it from leaking.
struct LoadedImage {
  MemoryStream stream;
  Gdiplus::GpImage* image = nullptr;
};

// Entries still listed at exit are dropped without disposing the image, as GDI+ is already shut down by then;
// their streams go with them.
std::vector<LoadedImage>& LoadedImages() {
  static std::vector<LoadedImage> list;
  return list;
}

}  // namespace

Gdiplus::GpImage* ImageFromBytes(ByteView bytes) {
  if (bytes.empty()) return nullptr;
  MemoryStream stream = MemoryStream::FromBytes(bytes);
  if (!stream) return nullptr;
  Gdiplus::GpImage* image = nullptr;
  if (gdip::GdipLoadImageFromStream(stream.get(), &image) != Gdiplus::Ok || image == nullptr) return nullptr;
  LoadedImages().push_back({std::move(stream), image});
  return image;
}

bool ReleaseImage(Gdiplus::GpImage*& image) {
  if (image == nullptr) return false;
  std::vector<LoadedImage>& list = LoadedImages();
  auto entry = std::find_if(list.begin(), list.end(), [&](const LoadedImage& e) { return e.image == image; });
  gdip::GdipDisposeImage(image);
  if (entry != list.end()) list.erase(entry);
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
