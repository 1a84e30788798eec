#pragma once
// The window classes of the program's own windows.

#include <windows.h>

namespace tvl {

// Registers a class of this module with the arrow cursor and the background brush (none: the window paints its
// own background). True also when the class is registered already.
bool RegisterOwnWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background = nullptr);

}  // namespace tvl
