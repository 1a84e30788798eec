#pragma once
// Where a window opened over another goes on the screen.

namespace tvl {

// A rectangle in screen pixels, right and bottom exclusive, as Windows gives them.
struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct ScreenPoint {
  int x = 0;
  int y = 0;
};

// The top-left corner of a width x height window centred across owner, its top belowTop pixels under the owner's
// top, then moved only as far as needed to lie inside workArea (the work area of the owner's monitor). A window
// larger than the work area keeps its left or top edge on the work area's.
ScreenPoint PlaceOverOwner(const ScreenRect& owner, int width, int height, int belowTop, const ScreenRect& workArea);

}  // namespace tvl
