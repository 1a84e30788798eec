#include "installer/core/window_placement.h"

#include <algorithm>

namespace tvl {
namespace {

// start moved into [low, high - length], the low edge winning when the length does not fit.
int Within(int start, int length, int low, int high) { return std::max(low, std::min(start, high - length)); }

}  // namespace

ScreenPoint PlaceOverOwner(const ScreenRect& owner, int width, int height, int belowTop, const ScreenRect& workArea) {
  // In 64 bits: a window far off the screen must not overflow the sum.
  const long long centredLeft = (static_cast<long long>(owner.left) + owner.right - width) / 2;
  const long long top = static_cast<long long>(owner.top) + belowTop;
  const auto clamp = [](long long value) {
    return static_cast<int>(std::clamp<long long>(value, -(1 << 30), 1 << 30));
  };
  return {Within(clamp(centredLeft), width, workArea.left, workArea.right),
          Within(clamp(top), height, workArea.top, workArea.bottom)};
}

}  // namespace tvl
