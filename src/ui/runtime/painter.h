#pragma once
// The painter: draws an element and its descendants into a window bitmap. Each element is painted into a
// bitmap of its own size and composited at its absolute position, clipped to its visible rect; the pixels under
// it are kept as its snapshot first, so it can later be erased without repainting what lies beneath.

#include "ui/runtime/gdiplus_types.h"

namespace tvl {

// Paints the element at position, then its descendants level by level. relayout recomputes positions and
// visible rects; newSnapshot (or relayout) retakes the snapshots. A hidden element is erased from its
// snapshot, and when neither flag is set that erase ends the paint.
void PaintSubtree(int position, Gdiplus::GpGraphics* windowGraphics, Gdiplus::GpBitmap* windowBitmap, bool relayout,
                  bool newSnapshot);

}  // namespace tvl
