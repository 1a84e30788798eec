// TvlSoftMain.exe, the product's main program: a window with the product's name and the distribution tags
// that the installer recorded beside it in LoginConfig.ini, open until the user closes it.

#include "text_window.h"

#include "base/codepage.h"
#include "base/ini_text.h"
#include "base/kernel_handles.h"
#include "base/product_names.h"
#include "base/wide_text.h"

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
  tvl::UniqueFile file(
      ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return {};
  std::string bytes;
  char chunk[4096];
  DWORD done = 0;
  while (bytes.size() < (1u << 20) && ::ReadFile(file.get(), chunk, sizeof(chunk), &done, nullptr) && done > 0) {
    bytes.append(chunk, done);
  }
  return bytes;
}

std::wstring ReadTag(const std::string& ini, const char* key) {
  std::optional<std::string> value = tvl::IniValueOf(ini, tvl::product::kLoginConfigSection, key);
  if (!value) return {};
  return tvl::Wide(tvl::Utf16FromCp936(*value));
}

std::wstring Description(const std::wstring& arguments) {
  const std::string ini =
      ReadWholeFile(OwnFolder() + L"\\" + tvl::Wide(tvl::Utf16FromCp936(tvl::product::kLoginConfigFile)));
  std::wstring text = std::wstring(tvl::Wide(std::u16string(tvl::product::kDisplayName))) + L" 2.8\r\n\r\n";
  text += L"BID: " + ReadTag(ini, "BID") + L"\r\nAID: " + ReadTag(ini, "AID") + L"\r\nPID: " + ReadTag(ini, "PID");
  if (!arguments.empty()) text += L"\r\n\r\n" + arguments;
  return text;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int show) {
  tvl::TextWindow window;
  window.className = L"TvlSoftMain";
  window.title = tvl::Wide(std::u16string(tvl::product::kDisplayName));
  window.text = Description(arguments ? arguments : L"");
  window.drawFlags = DT_LEFT | DT_TOP | DT_WORDBREAK;
  window.margin = 16;
  window.width = 420;
  window.height = 240;
  return tvl::RunTextWindow(instance, window, show);
}
