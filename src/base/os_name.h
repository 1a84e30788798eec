#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tvl {

// "6.1" for major 6, minor 1.
std::string WindowsVersionText(std::uint32_t major, std::uint32_t minor);

// The OS name for a version text such as "6.1" ("Windows 7"); "未知系统" (code-page-936) for any other text.
std::string OsNameFromVersion(std::string_view versionText);

}  // namespace tvl
