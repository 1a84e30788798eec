#include "ui/window/focus_order.h"

#include <algorithm>

namespace tvl {
namespace {

bool Visited(const ElementList& table, const Element& element, WindowHandle window) {
  return element.window == window && element.keyboard.focusOrder > 0 && element.unavailable == 0 &&
         IsShown(table, element.id);
}

const Element* VisitedElement(const ElementList& table, WindowHandle window, int id) {
  if (id == 0) return nullptr;
  const TablePosition position = FindElement(table, id);
  if (position == 0) return nullptr;
  const Element& element = table[static_cast<std::size_t>(position - 1)];
  return Visited(table, element, window) ? &element : nullptr;
}

}  // namespace

std::vector<int> FocusOrder(const ElementList& table, WindowHandle window) {
  std::vector<const Element*> visited;
  for (const Element& element : table) {
    if (Visited(table, element, window)) visited.push_back(&element);
  }
  std::stable_sort(visited.begin(), visited.end(), [](const Element* a, const Element* b) {
    return a->keyboard.focusOrder < b->keyboard.focusOrder;
  });
  std::vector<int> ids;
  ids.reserve(visited.size());
  for (const Element* element : visited) ids.push_back(element->id);
  return ids;
}

int NextInFocusOrder(const std::vector<int>& order, int current, bool backwards) {
  if (order.empty()) return 0;
  const auto at = std::find(order.begin(), order.end(), current);
  const std::size_t count = order.size();
  if (at == order.end()) return backwards ? order.back() : order.front();
  const std::size_t index = static_cast<std::size_t>(at - order.begin());
  return order[backwards ? (index + count - 1) % count : (index + 1) % count];
}

int ElementHoldingNativeFocus(const ElementList& table, WindowHandle window, WindowHandle nativeFocus) {
  if (nativeFocus == nullptr) return 0;
  for (const Element& element : table) {
    if (element.keyboard.keyboardWindow == nativeFocus && Visited(table, element, window)) return element.id;
  }
  return 0;
}

int EnterTarget(const ElementList& table, WindowHandle window, int focused) {
  if (const Element* element = VisitedElement(table, window, focused)) {
    const ElementRole role = element->keyboard.role;
    if (role == ElementRole::PushButton || role == ElementRole::Link) return element->id;
  }
  for (const Element& element : table) {
    if (element.window == window && element.keyboard.isDefault && element.unavailable == 0 &&
        IsShown(table, element.id)) {
      return element.id;
    }
  }
  return 0;
}

int SpaceTarget(const ElementList& table, WindowHandle window, int focused) {
  const Element* element = VisitedElement(table, window, focused);
  if (element == nullptr || element->keyboard.role == ElementRole::EditableText) return 0;
  return element->id;
}

int FocusMarkTarget(const ElementList& table, WindowHandle window, int focused) {
  const Element* element = VisitedElement(table, window, focused);
  return element != nullptr && element->keyboard.keyboardWindow == nullptr ? element->id : 0;
}

}  // namespace tvl
