#pragma once
// Encoded image bytes (PNG, GIF, anything GDI+ decodes) turned into GDI+ images and back. Images made here
// keep their memory block listed until ReleaseImage.

#include "base/bytes.h"
#include "ui/runtime/gdiplus_types.h"

#include <cstddef>

namespace tvl {

// Null for empty or undecodable bytes or when memory runs out; the list is then unchanged.
Gdiplus::GpImage* ImageFromBytes(ByteView bytes);

// False when image is null. Otherwise disposes it, frees its memory when ImageFromBytes made it, and nulls it.
bool ReleaseImage(Gdiplus::GpImage*& image);
bool ReleaseImage(Gdiplus::GpBitmap*& bitmap);

// How many images made by ImageFromBytes are still listed.
std::size_t LoadedImageCount();

}  // namespace tvl
