#include "ui/runtime/nine_slice.h"

#include <algorithm>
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

std::array<bool, 9> TransparentPieces(const std::array<NineSlicePiece, 9>& pieces, int imageWidth, int imageHeight,
                                      const std::function<int(int, int)>& alphaAt) {
  std::array<bool, 9> transparent{};
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const FloatRect& source = pieces[i].source;
    if (source.width <= 0 || source.height <= 0) {
      transparent[i] = true;
      continue;
    }
    const int left = std::max(0, static_cast<int>(std::floor(source.left)) - kInterpolationReach);
    const int top = std::max(0, static_cast<int>(std::floor(source.top)) - kInterpolationReach);
    const int right = std::min(imageWidth, static_cast<int>(std::ceil(source.left + source.width)) + kInterpolationReach);
    const int bottom =
        std::min(imageHeight, static_cast<int>(std::ceil(source.top + source.height)) + kInterpolationReach);
    bool clear = true;
    for (int y = top; clear && y < bottom; ++y) {
      for (int x = left; clear && x < right; ++x) clear = alphaAt(x, y) == 0;
    }
    transparent[i] = clear;
  }
  return transparent;
}

std::vector<FloatRect> DrawnAreas(const std::array<NineSlicePiece, 9>& pieces, const std::array<bool, 9>& skipped,
                                  int width, int height) {
  std::vector<FloatRect> areas;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const FloatRect& d = pieces[i].destination;
    if (skipped[i] || d.width <= 0 || d.height <= 0) continue;
    const float left = std::max(0.0f, std::floor(d.left) - 1);
    const float top = std::max(0.0f, std::floor(d.top) - 1);
    const float right = std::min(static_cast<float>(width), std::ceil(d.left + d.width) + 1);
    const float bottom = std::min(static_cast<float>(height), std::ceil(d.top + d.height) + 1);
    if (right > left && bottom > top) areas.push_back({left, top, right - left, bottom - top});
  }
  return areas;
}

}  // namespace tvl
