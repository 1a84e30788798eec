#pragma once
// The one window each of the product's visible programs shows: a fixed text on the system's window colour, open
// until the user closes it or, when asked, for a few seconds only. Ends the process's message loop on close.

#include <string>

#include <windows.h>

namespace tvl {

struct TextWindow {
  const wchar_t* className = nullptr;
  std::wstring title;
  std::wstring text;
  UINT drawFlags = 0;       // DrawTextW's format
  int margin = 0;           // between the client edge and the text
  int width = 0;
  int height = 0;
  UINT closeAfterMs = 0;    // 0: stays until closed
};

// Shows the window and runs the message loop until it is closed. 0, or 1 when the window could not be made.
int RunTextWindow(HINSTANCE instance, const TextWindow& window, int show);

}  // namespace tvl
