/*
 * Maps Windows version numbers to a dotted text, then that text to a product name through an
 * exact-match table, with a fixed code-page-936 text as the fallback.
 */
#include "base/os_name.h"

#include "base/codepage.h"

#include <array>

namespace tvl {

std::string WindowsVersionText(std::uint32_t major, std::uint32_t minor) {
  return std::to_string(major) + "." + std::to_string(minor);
}

std::string OsNameFromVersion(std::string_view versionText) {
  struct Row {
    std::string_view version;
    std::string_view name;
  };
  // Matching is exact, so shortened forms such as "6" or "6." need rows of their own; "6.4" gets
  // the fallback.
  static constexpr std::array<Row, 14> kNames{{
      {"5", "Windows 2000"},
      {"5.", "Windows 2000"},
      {"5.0", "Windows 2000"},
      {"5.1", "Windows XP"},
      {"5.2", "Windows Server 2003"},
      {"6", "Windows Vista"},
      {"6.", "Windows Vista"},
      {"6.0", "Windows Vista"},
      {"6.1", "Windows 7"},
      {"6.2", "Windows 8"},
      {"6.3", "Windows 8.1"},
      {"10.0", "Windows 10"},
      {"10.", "Windows 10"},
      {"10", "Windows 10"},
  }};
  for (const Row& row : kNames) {
    if (row.version == versionText) return std::string(row.name);
  }
  // Converted once, on first use, then copied out on each call.
  static const std::string kUnknown = Cp936FromUtf16(u"未知系统");
  return kUnknown;
}

}  // namespace tvl
