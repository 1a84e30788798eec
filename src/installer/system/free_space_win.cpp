#include "installer/system/free_space.h"

#include "base/codepage.h"
#include "base/wide_text.h"
#include "installer/core/install_dir.h"

#include <windows.h>
#include <shellapi.h>

namespace tvl {
namespace {

// The whole volume's free bytes, not the caller's quota; 0 on failure.
std::uint64_t FreeBytes(std::string_view drive) {
  std::u16string root = Utf16FromCp936(DriveRootFrom(drive));
  ULARGE_INTEGER totalFree{};
  if (!::SHGetDiskFreeSpaceExW(Wide(root), nullptr, nullptr, &totalFree)) {
    return 0;
  }
  return totalFree.QuadPart;
}

}  // namespace

std::uint64_t FreeSpaceGb(std::string_view root) { return FreeSpaceGbFromBytes(FreeBytes(root)); }

std::string FreeSpaceText(std::string_view letter) { return FreeSpaceTextFromBytes(FreeBytes(letter)); }

}  // namespace tvl
