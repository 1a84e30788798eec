#pragma once
// Which element of a window lies under a point: the newest shown, mouse-opaque element whose visible rect holds
// the point strictly inside. Points on an edge are outside, so the window's top row and left column hit nothing.

#include "ui/runtime/element_table.h"

#include <cstdint>

namespace tvl {

// Table position of the hit element, or 0. x and y are relative to the window's top-left corner.
TablePosition HitTest(const ElementList& table, WindowHandle window, double x, double y);

// local y × 65536 + local x, relative to the visible rect, truncated and clamped to its size.
std::int32_t PackedLocalPoint(const FloatRect& visibleRect, double x, double y);

}  // namespace tvl
