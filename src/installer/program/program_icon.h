#pragma once
// The program's icon (the product mark, made by tools/artwork/generate.py) on the installer's windows.

#include <windows.h>

namespace tvl {

// The icon's resource number in the installer and in each of the product's programs; the lowest one, so it is
// also the icon Explorer shows for the file.
inline constexpr int kProgramIconResource = 1;

// Gives window the program's icon in the sizes the system uses for the title bar and taskbar (small) and for
// Alt+Tab (big). A program without the icon resource leaves the window as it is.
void SetProgramIcon(HWND window);

}  // namespace tvl
