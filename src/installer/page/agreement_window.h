#pragma once
// The user agreement window: the agreement text in a read-only edit box under a green caption strip, shown
// modally over the page.

#include "base/bytes.h"

#include <windows.h>

namespace tvl {

// Window class names, so that code driving the window from outside can find it.
inline constexpr wchar_t kAgreementWindowClass[] = L"TvlAgreementWindow";

// Creates the window owned by owner, shows text (code-page-936, CR LF lines) from its top with the focus in the
// edit box, and returns once the window is closed: by its caption close button or by the system (WM_CLOSE). The
// owner is disabled meanwhile. A WM_QUIT that arrives meanwhile ends the window and is posted again.
void ShowAgreement(HWND owner, ByteView text);

// The same with the agreement the installer carries.
void ShowAgreement(HWND owner);

}  // namespace tvl
