#pragma once
// What a screen reader is told of a window's elements, read from the element table: the children of the window's
// accessible client object (each shown element with a role, in table order, which is the order of the layout
// within each state) and which of their changes it must hear of.

#include "ui/runtime/element_table.h"

#include <string>
#include <vector>

namespace tvl {

struct AccessibleChild {
  int id = 0;
  ElementRole role = ElementRole::None;
  std::u16string name;
  std::u16string value;
  // Tab visits it; the focus is on it; ticked; shown but taking no input.
  bool focusable = false;
  bool focused = false;
  bool checked = false;
  bool unavailable = false;
  // Where it shows, in window pixels.
  FloatRect rect;

  friend bool operator==(const AccessibleChild&, const AccessibleChild&) = default;
};

// The window's shown elements that have a role, in table order. focused is the element holding the keyboard
// focus (0 for none): only it is marked focused.
std::vector<AccessibleChild> AccessibleChildren(const ElementList& table, WindowHandle window, int focused);

enum class AccessibleChange : int { Reorder, NameChange, StateChange, ValueChange };

// child is the 1-based place of the child in the newer list; 0 stands for the window's client object.
struct AccessibleEvent {
  AccessibleChange change = AccessibleChange::Reorder;
  int child = 0;

  friend bool operator==(const AccessibleEvent&, const AccessibleEvent&) = default;
};

// What tells a screen reader how before became after. Other children than before (the page changing state): one
// Reorder of the client object, after which every child is read again. The same children: a NameChange,
// StateChange (ticked or available; focus moves are told apart, as they happen) or ValueChange per child and kind
// of change. Moves alone are not told: a reader asks for places when it needs them.
std::vector<AccessibleEvent> AccessibleEvents(const std::vector<AccessibleChild>& before,
                                              const std::vector<AccessibleChild>& after);

}  // namespace tvl
