// The installer's entry: start-up in its fixed order, then the message loop.

#include "base/codepage.h"
#include "installer/embedded_data.h"
#include "ui/runtime/resource_pack.h"

#include <windows.h>

namespace tvl {
namespace {

constexpr int kDesignWidth = 503;
constexpr int kDesignHeight = 353;
constexpr int kDesignLeft = 50;
constexpr int kDesignTop = 50;

ResourcePack& SkinPack() {
  static ResourcePack pack;
  return pack;
}

ResourcePack& InstallerImagePack() {
  static ResourcePack pack;
  return pack;
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // The page's own images come with the window; the load result is not examined.
      LoadEmbeddedPack(InstallerImagePack(), EmbeddedData::InstallerImagePack);
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

int Run(HINSTANCE instance) {
  LoadEmbeddedPack(SkinPack(), EmbeddedData::SkinPack);

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.lpszClassName = L"TvlInstallMain";
  if (!::RegisterClassW(&windowClass)) return 1;
  std::u16string caption = Utf16FromCp936(Cp936FromUtf16(u"塔沃拉软件助手 - 安装程序"));
  HWND window = ::CreateWindowExW(0, windowClass.lpszClassName, reinterpret_cast<const wchar_t*>(caption.c_str()),
                                  WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, kDesignLeft, kDesignTop, kDesignWidth,
                                  kDesignHeight, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  ::ShowWindow(window, SW_SHOW);

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace
}  // namespace tvl

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  try {
    return tvl::Run(instance);
  } catch (...) {
    return 1;
  }
}
