#include "ui/window/hit_test.h"

#include "ui/runtime/element_geometry.h"

#include <algorithm>
#include <cmath>

namespace tvl {
namespace {

constexpr double kEpsilon = 1e-7;

bool StrictlyInside(const FloatRect& rect, double x, double y) {
  return x - rect.left > kEpsilon && y - rect.top > kEpsilon &&
         x - (static_cast<double>(rect.left) + rect.width) < -kEpsilon &&
         y - (static_cast<double>(rect.top) + rect.height) < -kEpsilon;
}

}  // namespace

TablePosition HitTest(const ElementList& table, WindowHandle window, double x, double y) {
  for (std::size_t i = table.size(); i > 0; --i) {
    const Element& element = table[i - 1];
    if (element.window != window || element.mouseTransparent != 0) continue;
    if (!StrictlyInside(element.visibleRect, x, y)) continue;
    if (!IsShown(table, element.id)) continue;
    return static_cast<int>(i);
  }
  return 0;
}

std::int32_t PackedLocalPoint(const FloatRect& visibleRect, double x, double y) {
  double localX = std::max(0.0, std::min(std::trunc(x - visibleRect.left), static_cast<double>(visibleRect.width)));
  double localY = std::max(0.0, std::min(std::trunc(y - visibleRect.top), static_cast<double>(visibleRect.height)));
  return PackPair(localX, localY);
}

}  // namespace tvl
