#include "base/ini_text.h"

#include "base/codepage.h"
#include "base/files.h"
#include "base/wide_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

namespace tvl {
namespace {

std::u16string Utf16(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The system's own profile calls on the same files: for ASCII text their layout does not depend on the code page,
// so the two agree on any system. Wine rewrites a whole file, drops blank lines and normalises every line, so
// the fixtures here have none of those; ini_text_test.cpp covers them.
TEST(IniTextProfile, SameBytesAsWritePrivateProfileString) {
  wchar_t folder[MAX_PATH + 1] = {};
  ASSERT_NE(::GetTempPathW(MAX_PATH + 1, folder), 0u);
  std::u16string path(reinterpret_cast<const char16_t*>(folder));
  path += u"tvl-ini-profile.ini";
  const std::string pathText = Cp936FromUtf16(path);
  const std::vector<IniValue> tags = {{"BID", "12"}, {"AID", "ab"}, {"PID", "34"}};
  struct Row {
    const char* name;
    const char* before;  // nullptr: no file
    std::vector<IniValue> values;
  };
  const std::vector<Row> rows = {
      {"no file", nullptr, tags},
      {"empty file", "", tags},
      {"other section", "[Other]\r\nx=1\r\n", tags},
      {"last line without a break", "[Other]\r\nx=1", tags},
      {"comments, sections around, a key of another case",
       "; comment\r\n[Other]\r\nx=1\r\n[signin]\r\nAID=old\r\nZZ=keep\r\n[Last]\r\ny=2\r\n", tags},
      {"the same keys again", "[SignIn]\r\nBID=1\r\nAID=2\r\nPID=3\r\n", tags},
      {"blanks of a value", "[SignIn]\r\nAID=1\r\n", {{"AID", "  a b "}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ::DeleteFileW(Wide(path));
    if (row.before) {
      ASSERT_TRUE(WriteWholeFile(pathText, AsBytes(row.before)));
    }
    for (const IniValue& value : row.values) {
      ASSERT_TRUE(::WritePrivateProfileStringW(Wide(Utf16("SignIn")), Wide(Utf16(value.key)),
                                               Wide(Utf16(value.value)), Wide(path)));
    }
    ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, Wide(path));  // flushes the profile cache
    std::optional<Bytes> written = ReadWholeFile(pathText);
    ASSERT_TRUE(written);
    EXPECT_EQ(AsText(*written), IniWithValues(row.before ? row.before : "", "SignIn", row.values));
  }
  ::DeleteFileW(Wide(path));
}

}  // namespace
}  // namespace tvl
