/*
 * Builds a flat snapshot of one window's accessible elements from the element table, then compares
 * two snapshots to decide which accessibility notifications to raise. Children keep table order,
 * and each event names a child by its position in that list, counted from 1.
 */
#include "ui/window/accessible_children.h"

#include <algorithm>

namespace tvl {

std::vector<AccessibleChild> AccessibleChildren(const ElementList& table, WindowHandle window, int focused) {
  std::vector<AccessibleChild> children;
  for (const Element& element : table) {
    // Skips elements of other windows, elements without a role and elements that are not shown.
    if (element.window != window || element.keyboard.role == ElementRole::None || !IsShown(table, element.id)) {
      continue;
    }
    AccessibleChild child;
    child.id = element.id;
    child.role = element.keyboard.role;
    // An empty accessible name falls back to the element's text.
    child.name = element.accessible.name.empty() ? element.text : element.accessible.name;
    child.value = element.accessible.value;
    child.focusable = element.keyboard.focusOrder > 0 && element.unavailable == 0;
    // A focused value of 0 means nothing is focused, so no child is marked.
    child.focused = focused != 0 && element.id == focused;
    child.checked = element.keyboard.role == ElementRole::CheckButton && element.accessible.checked != 0;
    child.unavailable = element.unavailable != 0;
    child.rect = element.visibleRect;
    children.push_back(std::move(child));
  }
  return children;
}

std::vector<AccessibleEvent> AccessibleEvents(const std::vector<AccessibleChild>& before,
                                              const std::vector<AccessibleChild>& after) {
  // The lists match only if they agree in length, and in id and role position by position. Any
  // difference, such as one element appearing, gives a single Reorder event with child 0 and no
  // per-child events.
  const bool sameChildren = std::equal(before.begin(), before.end(), after.begin(), after.end(),
                                       [](const AccessibleChild& a, const AccessibleChild& b) {
                                         return a.id == b.id && a.role == b.role;
                                       });
  if (!sameChildren) return {{AccessibleChange::Reorder, 0}};
  std::vector<AccessibleEvent> events;
  for (std::size_t i = 0; i < after.size(); ++i) {
    const AccessibleChild& was = before[i];
    const AccessibleChild& is = after[i];
    // Positions count from 1, leaving 0 to the whole-list Reorder event.
    const int child = static_cast<int>(i + 1);
    if (was.name != is.name) events.push_back({AccessibleChange::NameChange, child});
    // Checked and unavailable changes share one StateChange. Changes in focus or rectangle raise
    // nothing here.
    if (was.checked != is.checked || was.unavailable != is.unavailable) {
      events.push_back({AccessibleChange::StateChange, child});
    }
    if (was.value != is.value) events.push_back({AccessibleChange::ValueChange, child});
  }
  return events;
}

}  // namespace tvl
