#include "installer/program/own_process.h"

#include "base/codepage.h"
#include "base/wide_text.h"

#include <windows.h>

namespace tvl {

std::string OwnCommandLine() {
  const wchar_t* line = ::GetCommandLineW();
  return line ? Cp936FromUtf16(FromWide(line)) : std::string();
}

std::string OwnFileName() {
  std::u16string path(MAX_PATH, u'\0');
  while (true) {
    DWORD size = static_cast<DWORD>(path.size());
    DWORD length = ::GetModuleFileNameW(nullptr, Wide(path), size);
    if (length == 0) return {};
    if (length < size) {
      path.resize(length);
      break;
    }
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
  // The folder is cut in UTF-16, where a backslash cannot be the second byte of a double-byte character.
  std::size_t slash = path.find_last_of(u"\\/");
  return Cp936FromUtf16(slash == std::u16string::npos ? path : path.substr(slash + 1));
}

}  // namespace tvl
