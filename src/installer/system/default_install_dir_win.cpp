#include "installer/system/default_install_dir.h"

#include "base/codepage.h"
#include "base/wide_text.h"
#include "installer/core/install_dir.h"
#include "installer/system/free_space.h"

#include <windows.h>

namespace tvl {
namespace {

std::string WindowsDir() {
  wchar_t buffer[MAX_PATH + 1];
  UINT length = ::GetWindowsDirectoryW(buffer, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return {};
  // A name code page 936 cannot hold counts as none: the install folder is never built from a lossy name.
  return ExactCp936FromUtf16(std::u16string_view(FromWide(buffer), length))
      .value_or(std::string());
}

std::vector<std::string> FixedDriveRoots() {
  std::vector<std::string> roots;
  DWORD present = ::GetLogicalDrives();
  for (int index = 0; index < 26; ++index) {
    if (!(present & (DWORD{1} << index))) continue;
    wchar_t root[] = {static_cast<wchar_t>(L'A' + index), L':', L'\\', L'\0'};
    if (::GetDriveTypeW(root) == DRIVE_FIXED) roots.push_back(std::string{static_cast<char>('A' + index), ':', '\\'});
  }
  return roots;
}

std::string EnvironmentVariable(const wchar_t* name) {
  DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::u16string value(size, u'\0');
  DWORD length = ::GetEnvironmentVariableW(name, Wide(value), size);
  if (length == 0 || length >= size) return {};
  value.resize(length);
  return ExactCp936FromUtf16(value).value_or(std::string());
}

class SystemFreeSpace final : public FreeSpaceLookup {
 public:
  std::uint64_t freeGb(const std::string& root) override { return FreeSpaceGb(root); }
};

}  // namespace

std::string DefaultInstallDir() {
  DriveFacts drives{SystemRootFromWindowsDir(WindowsDir()), FixedDriveRoots(), EnvironmentVariable(L"ProgramFiles")};
  SystemFreeSpace freeSpace;
  return ChooseDefaultInstallDir(drives, freeSpace);
}

}  // namespace tvl
