#pragma once
// An owned GDI+ image that goes back through ReleaseImage: one made by ImageFromBytes also frees the memory
// block it was read from, any other image is only disposed.

#include "base/unique_handle.h"
#include "ui/runtime/image_bytes.h"

namespace tvl {

struct ReleasableImageTraits {
  using Handle = Gdiplus::GpImage*;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle image) { ReleaseImage(image); }
};
using ReleasableImage = UniqueHandle<ReleasableImageTraits>;

}  // namespace tvl
