// TvlSoftMain.exe, the product's main program: a window with the product's name and the distribution tags
// that the installer recorded beside it in LoginConfig.ini, open until the user closes it.

#include "base/codepage.h"
#include "base/ini_text.h"

#include <optional>
#include <string>

#include <windows.h>

namespace {

std::wstring OwnFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L'\\'));
}

// The installer writes the file in code page 936 on every system, so it is read as such, not through the
// profile calls, which would read it in the system's ANSI code page.
std::string ReadWholeFile(const std::wstring& path) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char chunk[4096];
  DWORD done = 0;
  while (bytes.size() < (1u << 20) && ::ReadFile(file, chunk, sizeof(chunk), &done, nullptr) && done > 0) {
    bytes.append(chunk, done);
  }
  ::CloseHandle(file);
  return bytes;
}

std::wstring ReadTag(const std::string& ini, const char* key) {
  std::optional<std::string> value = tvl::IniValueOf(ini, "SignIn", key);
  if (!value) return {};
  std::u16string wide = tvl::Utf16FromCp936(*value);
  return std::wstring(wide.begin(), wide.end());
}

std::wstring Description(const std::wstring& arguments) {
  const std::string ini = ReadWholeFile(OwnFolder() + L"\\LoginConfig.ini");
  std::wstring text = L"\u5854\u6C83\u62C9\u8F6F\u4EF6\u52A9\u624B 2.8\r\n\r\n";  // 塔沃拉软件助手
  text += L"BID: " + ReadTag(ini, "BID") + L"\r\nAID: " + ReadTag(ini, "AID") + L"\r\nPID: " + ReadTag(ini, "PID");
  if (!arguments.empty()) text += L"\r\n\r\n" + arguments;
  return text;
}

std::wstring description;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(window, &paint);
      RECT client;
      ::GetClientRect(window, &client);
      ::InflateRect(&client, -16, -16);
      ::DrawTextW(dc, description.c_str(), -1, &client, DT_LEFT | DT_TOP | DT_WORDBREAK);
      ::EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int show) {
  description = Description(arguments ? arguments : L"");
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = L"TvlSoftMain";
  if (!::RegisterClassW(&windowClass)) return 1;
  HWND window = ::CreateWindowExW(0, windowClass.lpszClassName, L"\u5854\u6C83\u62C9\u8F6F\u4EF6\u52A9\u624B",
                                  WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 420, 240, nullptr, nullptr,
                                  instance, nullptr);
  if (!window) return 1;
  ::ShowWindow(window, show);
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}
