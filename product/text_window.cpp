#include "text_window.h"

#include "base/callback_guard.h"
#include "base/gdi_handles.h"

namespace tvl {
namespace {

constexpr UINT_PTR kCloseTimer = 1;

// One window per process: the procedure reads what it shows from here.
const TextWindow* shown = nullptr;

LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PaintDc paint(window);
      RECT client;
      ::GetClientRect(window, &client);
      ::InflateRect(&client, -shown->margin, -shown->margin);
      ::DrawTextW(paint.get(), shown->text.c_str(), -1, &client, shown->drawFlags);
      return 0;
    }
    case WM_TIMER:
      ::DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK TextWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return GuardWindowProcedure("the product's text window", window, message, wParam, lParam,
                              [&] { return HandleMessage(window, message, wParam, lParam); });
}

}  // namespace

int RunTextWindow(HINSTANCE instance, const TextWindow& window, int show) {
  shown = &window;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = TextWindowProcedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = window.className;
  if (!::RegisterClassW(&windowClass)) return 1;
  HWND made = ::CreateWindowExW(0, window.className, window.title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, window.width, window.height, nullptr, nullptr, instance, nullptr);
  if (!made) return 1;
  ::ShowWindow(made, show);
  if (window.closeAfterMs != 0) ::SetTimer(made, kCloseTimer, window.closeAfterMs, nullptr);
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace tvl
