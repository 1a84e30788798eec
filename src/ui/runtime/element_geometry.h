#pragma once
// The arithmetic of element geometry: packed pairs, layout of a child in its parent and the overlap rule that
// decides which siblings a repaint must take along.

#include "ui/runtime/element.h"
#include "ui/runtime/element_table.h"

#include <cstdint>
#include <vector>

namespace tvl {

// b × 65536 + a as a 32-bit value. Values whose sum leaves the 32-bit range wrap instead of being undefined.
std::int32_t PackPair(double a, double b);

// Two rects overlap unless one lies more than 1e-7 beyond an edge of the other; touching edges overlap.
bool RectsOverlap(const FloatRect& a, const FloatRect& b);

// Absolute position and visible rect of a child from its parent's: the intersection takes the larger left and
// top and the smaller right and bottom edges, each edge first truncated to a whole pixel; no overlap is empty.
void LayOutChild(Element& child, const Element& parent);
// A root element sits at (0, 0) and is as large as its window.
void LayOutRoot(Element& root, float windowWidth, float windowHeight);

// Table positions (ascending) of the shown siblings that overlap the element at position, directly or through
// another such sibling, among those later in the table; position itself is not listed.
std::vector<TablePosition> OverlappingSiblings(const ElementList& table, TablePosition position);

}  // namespace tvl
