#pragma once
// The frames of an animated image along the time dimension, and the delays the image gives them.

#include "ui/runtime/gdiplus_owners.h"

#include <vector>

namespace tvl {

// 0 for a null image or one without a time dimension.
int TimeFrameCount(Gdiplus::GpImage* image);
// The frame-delay property, one value per entry in hundredths of a second; empty when the image has none.
std::vector<int> FrameDelays(Gdiplus::GpImage* image);
// Makes frame index (0-based) the one that drawing the image shows; false when the image has no such frame.
bool SelectTimeFrame(Gdiplus::GpImage* image, int index);

}  // namespace tvl
