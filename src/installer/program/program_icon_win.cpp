#include "installer/program/program_icon.h"

namespace tvl {
namespace {

// Shared: loaded once per size, kept for the process's life and never destroyed by the window.
HICON LoadProgramIcon(int widthMetric, int heightMetric) {
  return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIconResource),
                                         IMAGE_ICON, ::GetSystemMetrics(widthMetric),
                                         ::GetSystemMetrics(heightMetric), LR_DEFAULTCOLOR | LR_SHARED));
}

}  // namespace

void SetProgramIcon(HWND window) {
  if (!window) return;
  if (HICON big = LoadProgramIcon(SM_CXICON, SM_CYICON)) {
    ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  }
  if (HICON small = LoadProgramIcon(SM_CXSMICON, SM_CYSMICON)) {
    ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  }
}

}  // namespace tvl
