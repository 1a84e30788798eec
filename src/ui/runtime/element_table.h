#pragma once
// The process-wide element table: records in creation order, which is also paint order. Positions are 1-based
// like the operations that take them; 0 means "not in the table".

#include "ui/runtime/element.h"

#include <vector>

namespace tvl {

using ElementList = std::vector<Element>;

ElementList& ElementTable();

// Position of the element with this id, or 0; ids up to kLastNonElementId are never found.
TablePosition FindElement(int id);
TablePosition FindElement(const ElementList& table, int id);

// The record at a position that FindElement returned; the reference lasts until the table next changes.
Element& ElementAt(TablePosition position);
Element* FindElementRecord(int id);

WindowHandle ElementWindow(int id);

// True when the element and every ancestor have visible = 1; the walk ends at the first parent not in the table.
bool IsShown(int id);
bool IsShown(const ElementList& table, int id);

}  // namespace tvl
