#include "base/os_name.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

TEST(OsName, VersionTable) {
  const std::string unknown = "\xCE\xB4\xD6\xAA\xCF\xB5\xCD\xB3";  // 未知系统
  struct Row {
    std::string_view version;
    std::string name;
  } rows[] = {
      {"5", "Windows 2000"},        {"5.", "Windows 2000"},          {"5.0", "Windows 2000"},
      {"5.1", "Windows XP"},        {"5.2", "Windows Server 2003"},  {"6", "Windows Vista"},
      {"6.", "Windows Vista"},      {"6.0", "Windows Vista"},        {"6.1", "Windows 7"},
      {"6.2", "Windows 8"},         {"6.3", "Windows 8.1"},          {"10.0", "Windows 10"},
      {"10.", "Windows 10"},        {"10", "Windows 10"},            {"", unknown},
      {"6.4", unknown},             {"10.1", unknown},               {"5.01", unknown},
      {"6.1 ", unknown},            {" 6.1", unknown},               {"4.0", unknown},
      {"11.0", unknown},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.version));
    EXPECT_EQ(OsNameFromVersion(row.version), row.name);
  }
}

TEST(OsName, VersionTextFromNumbers) {
  EXPECT_EQ(OsNameFromVersion(WindowsVersionText(5, 0)), "Windows 2000");
  EXPECT_EQ(OsNameFromVersion(WindowsVersionText(6, 1)), "Windows 7");
  EXPECT_EQ(OsNameFromVersion(WindowsVersionText(10, 0)), "Windows 10");
  EXPECT_EQ(WindowsVersionText(6, 3), "6.3");
}

}  // namespace
}  // namespace tvl
