// The installed product's small programs (update, download manager, bug report, helper) share this stand-in until
// each grows its own job: a window that shows the program's name and closes itself shortly after, so an
// installation can be checked by starting any of them.

#include "text_window.h"

#include <windows.h>

#ifndef TVL_PROGRAM_NAME
#error "TVL_PROGRAM_NAME must name the program"
#endif

#define TVL_WIDEN2(x) L##x
#define TVL_WIDEN(x) TVL_WIDEN2(x)

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  tvl::TextWindow window;
  window.className = L"TvlProductProgram";
  window.title = TVL_WIDEN(TVL_PROGRAM_NAME);
  window.text = window.title;
  window.drawFlags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  window.width = 360;
  window.height = 160;
  window.closeAfterMs = 3000;
  return tvl::RunTextWindow(instance, window, show);
}
