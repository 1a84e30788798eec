#pragma once
// The keyboard's way through a window's elements, read from the element table: which elements Tab visits and in
// what order, where Tab goes next, which element Enter presses and which element the focus mark belongs on.

#include "ui/runtime/element_table.h"

#include <vector>

namespace tvl {

// Ids of the window's elements Tab visits: shown, available, with a focus order; by focus order, then table order.
std::vector<int> FocusOrder(const ElementList& table, WindowHandle window);

// The id after current (before it when backwards), wrapping round. From an id not in the order the first (or the
// last) one; 0 when the order is empty.
int NextInFocusOrder(const std::vector<int>& order, int current, bool backwards);

// The element whose keyboard window is nativeFocus, among those Tab visits; 0 when none.
int ElementHoldingNativeFocus(const ElementList& table, WindowHandle window, WindowHandle nativeFocus);

// What Enter presses with the focus on focused: the focused element itself when it is a push button or a link Tab
// visits, else the window's first shown, available default element; 0 when there is none.
int EnterTarget(const ElementList& table, WindowHandle window, int focused);

// What Space presses: the focused element when Tab visits it and it is not a text box; else 0.
int SpaceTarget(const ElementList& table, WindowHandle window, int focused);

// The element that shows the focus mark, given the focused element: the focused one when Tab visits it and it
// draws the focus itself (no keyboard window); else 0.
int FocusMarkTarget(const ElementList& table, WindowHandle window, int focused);

}  // namespace tvl
