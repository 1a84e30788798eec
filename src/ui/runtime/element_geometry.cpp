#include "ui/runtime/element_geometry.h"

#include <algorithm>
#include <cmath>

namespace tvl {
namespace {

constexpr double kEpsilon = 1e-7;

}  // namespace

std::int32_t PackPair(double a, double b) {
  double packed = b * 65536.0 + a;
  if (!std::isfinite(packed)) return 0;
  // Truncate like a float-to-int conversion, then keep the low 32 bits.
  double whole = std::trunc(std::fmod(packed, 4294967296.0));
  auto bits = static_cast<std::uint32_t>(static_cast<std::int64_t>(whole));
  return static_cast<std::int32_t>(bits);
}

bool RectsOverlap(const FloatRect& a, const FloatRect& b) {
  double aRight = static_cast<double>(a.left) + a.width;
  double bRight = static_cast<double>(b.left) + b.width;
  double aBottom = static_cast<double>(a.top) + a.height;
  double bBottom = static_cast<double>(b.top) + b.height;
  if (a.left - bRight > kEpsilon || b.left - aRight > kEpsilon) return false;
  if (a.top - bBottom > kEpsilon || b.top - aBottom > kEpsilon) return false;
  return true;
}

void LayOutChild(Element& child, const Element& parent) {
  child.absoluteX = parent.absoluteX + child.rect.left;
  child.absoluteY = parent.absoluteY + child.rect.top;
  const FloatRect& outer = parent.visibleRect;
  float left = std::max(outer.left, child.absoluteX);
  float top = std::max(outer.top, child.absoluteY);
  float right = std::min(std::trunc(outer.left + outer.width), std::trunc(child.absoluteX + child.rect.width));
  float bottom = std::min(std::trunc(outer.top + outer.height), std::trunc(child.absoluteY + child.rect.height));
  if (right - left <= 0 || bottom - top <= 0) {
    child.visibleRect = {left, top, 0, 0};
    return;
  }
  child.visibleRect = {left, top, right - left, bottom - top};
}

void LayOutRoot(Element& root, float windowWidth, float windowHeight) {
  root.absoluteX = 0;
  root.absoluteY = 0;
  root.rect.width = windowWidth;
  root.rect.height = windowHeight;
  root.visibleRect = {0, 0, windowWidth, windowHeight};
}

std::vector<TablePosition> OverlappingSiblings(const ElementList& table, TablePosition position) {
  std::vector<TablePosition> list{position};
  if (position < 1 || static_cast<std::size_t>(position) > table.size()) return {};
  for (std::size_t k = 0; k < list.size(); ++k) {
    const Element& listed = table[static_cast<std::size_t>(list[k] - 1)];
    for (std::size_t j = static_cast<std::size_t>(list[k]); j < table.size(); ++j) {
      const Element& candidate = table[j];
      int candidatePosition = static_cast<int>(j + 1);
      // Roots all have parent 0; only a root of the same window could be a sibling.
      if (candidate.parent != listed.parent || candidate.window != listed.window) continue;
      if (std::find(list.begin(), list.end(), candidatePosition) != list.end()) continue;
      if (!RectsOverlap(candidate.visibleRect, listed.visibleRect)) continue;
      if (!IsShown(table, candidate.id)) continue;
      list.push_back(candidatePosition);
    }
  }
  list.erase(list.begin());
  std::sort(list.begin(), list.end());
  return list;
}

}  // namespace tvl
