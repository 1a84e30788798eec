#pragma once
// Softening a bitmap, the blur under glow text.

#include "ui/runtime/gdiplus_types.h"

namespace tvl {

// Blurs the bitmap in place by shrinking it to a (factor × 1.5)th and enlarging it again. A factor below 1
// leaves the bitmap as it is.
void SoftenBitmap(Gdiplus::GpBitmap* bitmap, int factor = 2);

}  // namespace tvl
