#pragma once
// Whether a press of the left button completes a double click with the press before it, by the system's rules:
// within its double-click time and inside its double-click rectangle centred on the first press.

#include <cstdint>

namespace tvl {

struct PressMark {
  int element = 0;  // the element the press hit; 0 for none (no press remembered)
  std::uint32_t time = 0;  // the message time, milliseconds, wrapping
  int x = 0;
  int y = 0;
};

struct DoubleClickRule {
  std::uint32_t timeMs = 500;
  int width = 4;
  int height = 4;
};

// True when press, coming after first, is the second press of a double click.
bool CompletesDoubleClick(const PressMark& first, const PressMark& press, const DoubleClickRule& rule);

// True when press completes a double click whose first press hit another element: the first click hid, moved
// or replaced what it pressed, and what now lies under the pointer was never aimed at.
bool IsStrayDoubleClick(const PressMark& first, const PressMark& press, const DoubleClickRule& rule);

}  // namespace tvl
