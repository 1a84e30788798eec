#pragma once
// Redraw: the repaint that follows every change of an element. It erases the element and the later siblings
// that overlap it (each from its snapshot), paints the element's subtree and puts the siblings back on top,
// then presents the window. The pixels are the window side's business, reached through RedrawTarget.

#include "ui/runtime/element.h"

#include <optional>

namespace tvl {

// What a repaint needs from the window that shows the element tree.
class RedrawTarget {
 public:
  virtual ~RedrawTarget() = default;
  // Clears the window's picture to transparent; a repaint of the root starts from nothing.
  virtual void clearPicture(WindowHandle window) = 0;
  // Paints the element at position and its descendants into the window's picture.
  virtual void paint(WindowHandle window, TablePosition position, bool relayout, bool newSnapshot) = 0;
  virtual void present(WindowHandle window) = 0;
};

// Without a target, repaints only update the records (visibility); nothing is laid out or drawn.
void SetRedrawTarget(RedrawTarget* target);
RedrawTarget* CurrentRedrawTarget();

// Showing an element (visibility 1) always lays it out again, so an element moved while hidden appears where
// it now is.
void Redraw(TablePosition position, std::optional<int> visibility = std::nullopt, bool relayout = false,
            bool present = true);

}  // namespace tvl
