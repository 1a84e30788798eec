#pragma once
// ExtendImage: fills a larger bitmap from a small picture. The picture sits unscaled at the top-left, its last
// 100 pixels on the right and at the bottom fade into its average colour, and that colour fills the rest.

#include "base/bytes.h"
#include "ui/runtime/gdiplus_owners.h"

namespace tvl {

// A width × height 32-bit ARGB bitmap owned by the caller; empty when the size is not positive or the picture
// bytes cannot be decoded.
GdipBitmap ExtendImage(int width, int height, ByteView picture);

}  // namespace tvl
