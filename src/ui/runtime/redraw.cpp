#include "ui/runtime/redraw.h"

#include "ui/runtime/element_geometry.h"
#include "ui/runtime/element_table.h"

namespace tvl {
namespace {

RedrawTarget* currentTarget = nullptr;

void Paint(WindowHandle window, TablePosition position, bool relayout, bool newSnapshot) {
  if (currentTarget != nullptr) currentTarget->paint(window, position, relayout, newSnapshot);
}

}  // namespace

void SetRedrawTarget(RedrawTarget* target) { currentTarget = target; }

RedrawTarget* CurrentRedrawTarget() { return currentTarget; }

void Redraw(TablePosition position, std::optional<int> visibility, bool relayout, bool present) {
  ElementList& table = ElementTable();
  if (position < 1 || static_cast<std::size_t>(position) > table.size()) return;
  // Painting calls no element handlers, so positions stay valid for the whole repaint.
  std::vector<TablePosition> siblings = OverlappingSiblings(table, position);
  WindowHandle window = ElementAt(position).window;

  if (ElementAt(position).parent == 0 && currentTarget != nullptr) currentTarget->clearPicture(window);

  for (auto sibling = siblings.rbegin(); sibling != siblings.rend(); ++sibling) {
    ElementAt(*sibling).visible = 0;
    Paint(window, *sibling, false, false);
  }

  if (ElementAt(position).snapshot == nullptr) {
    relayout = true;
  } else if (ElementAt(position).visible == 1) {
    ElementAt(position).visible = 0;
    Paint(window, position, false, false);
    ElementAt(position).visible = 1;
  }

  if (visibility) ElementAt(position).visible = *visibility;
  if (visibility == 1) relayout = true;
  Paint(window, position, relayout, ElementAt(position).visible == 1);

  for (int sibling : siblings) {
    ElementAt(sibling).visible = 1;
    Paint(window, sibling, false, true);
  }

  if (present && currentTarget != nullptr) currentTarget->present(window);
}

}  // namespace tvl
