#pragma once
// Cutting a horizontal strip of equally sized frames (one skin image that holds several state images) into one
// bitmap per frame.

#include "base/bytes.h"
#include "ui/runtime/gdiplus_owners.h"

#include <optional>
#include <vector>

namespace tvl {

// The count frames of the encoded strip, left to right without gaps, as 32-bit ARGB bitmaps. An absent or 0
// frame width is the strip's width divided by count (truncated); every frame is as high as the strip. Where a
// frame reaches past the strip's right edge it stays transparent. Empty when count is not positive or the bytes
// do not decode; a frame that cannot be made (zero size) is an empty owner.
std::vector<GdipBitmap> CutImageStrip(ByteView strip, int count, std::optional<int> frameWidth = std::nullopt);

}  // namespace tvl
