#pragma once
// The drawing surfaces of a bound window: a memory DC with a 32-bit DIB section (the window bitmap) and a GDI+
// graphics on it, and the premultiplied foreground bitmap with its graphics. They are kept in window properties.

#include <windows.h>

namespace tvl {

void CreateSurfaces(HWND window, int width, int height);
// Frees what the properties hold and zeroes them, so a second release finds nothing to free.
void ReleaseSurfaces(HWND window);

// The window's width and height from GetWindowRect.
SIZE WindowSize(HWND window);

}  // namespace tvl
