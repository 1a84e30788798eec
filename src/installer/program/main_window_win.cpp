#include "installer/program/main_window.h"

#include "base/callback_guard.h"
#include "base/window_class.h"

#include "installer/program/close_installer.h"
#include "installer/core/install_state.h"
#include "installer/program/program_icon.h"
#include "installer/program/working_set.h"

namespace tvl {
namespace {

constexpr int kLeft = 50;
constexpr int kTop = 50;
constexpr int kWidth = 503;
constexpr int kHeight = 353;

void (*progressTick)() = nullptr;

void OnSilentTimer(HWND window) {
  StopMainTimer(MainTimer::Silent);
  ::SetWindowPos(window, nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(window, SW_HIDE);
}

void OnTimer(HWND window, UINT_PTR id) {
  switch (static_cast<MainTimer>(id)) {
    case MainTimer::Silent:
      OnSilentTimer(window);
      break;
    case MainTimer::Progress:
      if (progressTick) progressTick();
      break;
    case MainTimer::Memory:
      TrimWorkingSet();
      break;
  }
}

void OnCreate(HWND window, const CREATESTRUCTW& creation) {
  SetMainWindow(window);
  SetProgramIcon(window);
  ::SetTimer(window, static_cast<UINT_PTR>(MainTimer::Memory), kMemoryTimerMilliseconds, nullptr);
  auto* onCreate = static_cast<const std::function<void(HWND)>*>(creation.lpCreateParams);
  if (onCreate && *onCreate) (*onCreate)(window);
}

LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnCreate(window, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
      return 0;
    case WM_TIMER:
      OnTimer(window, wParam);
      return 0;
    case WM_CLOSE:
      // The job cannot be abandoned halfway: the page's close button is off then, and so is Alt+F4.
      if (CurrentInstallState().installing) return 0;
      break;
    case WM_DESTROY:
      if (MainWindow() == window) SetMainWindow(nullptr);
      ::PostQuitMessage(0);
      return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return GuardWindowProcedure("the main window's procedure", window, message, wParam, lParam,
                              [&] { return HandleMessage(window, message, wParam, lParam); });
}

}  // namespace

HWND CreateMainWindow(HINSTANCE instance, std::function<void(HWND)> onCreate) {
  if (!RegisterOwnWindowClass(kMainWindowClass, MainWindowProc)) return nullptr;
  return ::CreateWindowExW(0, kMainWindowClass, L"塔沃拉软件助手 - 安装程序",
                           WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, kLeft, kTop, kWidth, kHeight, nullptr, nullptr,
                           instance, &onCreate);
}

void SetProgressTick(void (*tick)()) { progressTick = tick; }

void StartMainTimer(MainTimer timer, std::uint32_t milliseconds) {
  if (HWND window = MainWindow()) ::SetTimer(window, static_cast<UINT_PTR>(timer), milliseconds, nullptr);
}

void StopMainTimer(MainTimer timer) {
  if (HWND window = MainWindow()) ::KillTimer(window, static_cast<UINT_PTR>(timer));
}

}  // namespace tvl
