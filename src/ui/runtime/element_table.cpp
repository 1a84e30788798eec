#include "ui/runtime/element_table.h"

namespace tvl {

ElementList& ElementTable() {
  // Dropped at exit without touching GDI+: records hold plain pointers, and GDI+ is shut down before.
  static ElementList table;
  return table;
}

TablePosition FindElement(const ElementList& table, int id) {
  if (id <= kLastNonElementId) return 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].id == id) return static_cast<int>(i + 1);
  }
  return 0;
}

TablePosition FindElement(int id) { return FindElement(ElementTable(), id); }

Element& ElementAt(TablePosition position) { return ElementTable()[static_cast<std::size_t>(position - 1)]; }

Element* FindElementRecord(int id) {
  TablePosition position = FindElement(id);
  return position == 0 ? nullptr : &ElementAt(position);
}

WindowHandle ElementWindow(int id) {
  const Element* element = FindElementRecord(id);
  return element ? element->window : nullptr;
}

bool IsShown(const ElementList& table, int id) {
  // A parent chain is never longer than the table; the bound keeps a corrupted chain from looping.
  for (std::size_t steps = 0; steps <= table.size(); ++steps) {
    TablePosition position = FindElement(table, id);
    if (position == 0) return steps > 0;
    const Element& element = table[static_cast<std::size_t>(position - 1)];
    if (element.visible != 1) return false;
    id = element.parent;
  }
  return false;
}

bool IsShown(int id) { return IsShown(ElementTable(), id); }

}  // namespace tvl
