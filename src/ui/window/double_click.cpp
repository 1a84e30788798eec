/*
 * Decides from two PressMarks and the system's DoubleClickRule whether the second press completes
 * a double click.
 */
#include "ui/window/double_click.h"

#include <cstdlib>

namespace tvl {

bool CompletesDoubleClick(const PressMark& first, const PressMark& press, const DoubleClickRule& rule) {
  // A first mark with element 0 is no remembered press, so nothing can complete.
  if (first.element == 0) return false;
  // Unsigned difference: the message time wraps after 49.7 days.
  const std::uint32_t elapsed = press.time - first.time;
  // Half the rectangle on each side: with width 4 and a first press at x 10, x 12 passes and x 13
  // fails.
  return elapsed <= rule.timeMs && std::abs(press.x - first.x) <= rule.width / 2 &&
         std::abs(press.y - first.y) <= rule.height / 2;
}

bool IsStrayDoubleClick(const PressMark& first, const PressMark& press, const DoubleClickRule& rule) {
  // The same test, but only when the two presses hit different elements.
  return press.element != first.element && CompletesDoubleClick(first, press, rule);
}

}  // namespace tvl
