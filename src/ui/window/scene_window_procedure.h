#pragma once
// The window procedure AttachWindow installs on a bound window: it turns mouse, keyboard, paint and size
// messages into element events and always hands the message on to the procedure that was in place before.

#include <windows.h>

namespace tvl {

LRESULT CALLBACK SceneWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tvl
