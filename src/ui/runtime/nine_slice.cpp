#include "ui/runtime/nine_slice.h"

#include <cmath>

namespace tvl {

std::array<NineSlicePiece, 9> NineSlicePieces(float imageWidth, float imageHeight, const FloatRect& destination,
                                              const FloatMargins& margins) {
  const float x = destination.left;
  const float y = destination.top;
  const float w = destination.width;
  const float h = destination.height;
  const float l = margins.left;
  const float t = margins.top;
  const float r = margins.right;
  const float b = margins.bottom;
  const float W = imageWidth;
  const float H = imageHeight;
  const float R = std::trunc(x + w);
  const float D = std::trunc(y + h);
  const float LR = std::trunc(l + r);
  const float TB = std::trunc(t + b);
  return {{
      {{x, y, l, t}, {0, 0, l, t}},
      {{x + l, y, w - LR, t}, {l, 0, W - LR, t}},
      {{R - r, y, r, t}, {W - r, 0, r, t}},
      {{x, y + t, l, h - TB}, {0, t, l, H - TB}},
      {{x + l, y + t, w - LR, h - TB}, {l, t, W - LR, H - TB}},
      {{R - r, y + t, r, h - TB}, {W - r, t, r, H - TB}},
      {{x, D - b, l, b}, {0, H - b, l, b}},
      {{x + l, D - b, w - LR, b}, {l, H - b, W - LR, b}},
      {{R - r, D - b, r, b}, {W - r, H - b, r, b}},
  }};
}

}  // namespace tvl
