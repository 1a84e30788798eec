#include "base/ini_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace tvl {
namespace {

const std::vector<IniValue> kTags = {{"BID", "12"}, {"AID", "ab"}, {"PID", "34"}};

// The layouts are those WritePrivateProfileString gives the same calls (see ini_text_profile_test.cpp), except
// that blank lines and the line breaks of lines not touched are kept as they were.
TEST(IniText, SetsValuesLikeTheProfileCalls) {
  struct Row {
    const char* name;
    std::string before;
    std::vector<IniValue> values;
    std::string after;
  };
  const std::vector<Row> rows = {
      {"new file", "", kTags, "[SignIn]\r\nBID=12\r\nAID=ab\r\nPID=34\r\n"},
      {"other sections, keys and comments kept; a key of another case replaced in place",
       "; comment\r\n[Other]\r\nx=1\r\n[signin]\r\nAID=old\r\nZZ=keep\r\n[Last]\r\ny=2", kTags,
       "; comment\r\n[Other]\r\nx=1\r\n[signin]\r\nAID=ab\r\nZZ=keep\r\nBID=12\r\nPID=34\r\n[Last]\r\ny=2\r\n"},
      {"section added after a last line without a break", "[Other]\r\nx=1", {{"BID", "12"}},
       "[Other]\r\nx=1\r\n[SignIn]\r\nBID=12\r\n"},
      {"blanks around an old key and value", "[SignIn]\r\n BID = 7 \r\n[B]\r\n", {{"BID", "12"}, {"AID", "x"}},
       "[SignIn]\r\nBID=12\r\nAID=x\r\n[B]\r\n"},
      {"new keys before the blank lines that end a section", "[SignIn]\r\nA=1\r\n\r\n\r\n[B]\r\nb=2\r\n",
       {{"PID", "p"}}, "[SignIn]\r\nA=1\r\nPID=p\r\n\r\n\r\n[B]\r\nb=2\r\n"},
      {"LF lines kept as they are", "[Other]\nx=1\n", {{"BID", "12"}}, "[Other]\nx=1\n[SignIn]\r\nBID=12\r\n"},
      {"only the first of two sections of that name", "[SignIn]\r\nA=1\r\n[SignIn]\r\nBID=9\r\n",
       {{"BID", "12"}}, "[SignIn]\r\nA=1\r\nBID=12\r\n[SignIn]\r\nBID=9\r\n"},
      {"a commented-out key is not the key", "[SignIn]\r\n;BID=1\r\n", {{"BID", "12"}},
       "[SignIn]\r\n;BID=1\r\nBID=12\r\n"},
      {"leading blanks of a value dropped", "", {{"AID", "  a b "}}, "[SignIn]\r\nAID=a b \r\n"},
      // 中 is D6 D0; 乙 is D2 D2. A trail byte that happens to be a letter must not fold into a key name.
      {"code-page-936 bytes go through untouched", "[SignIn]\r\n\xD2\x49=\xD6\xD0\r\n", {{"\xD2\x69", "x"}},
       "[SignIn]\r\n\xD2\x49=\xD6\xD0\r\n\xD2\x69=x\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(IniWithValues(row.before, "SignIn", row.values), row.after);
  }
}

TEST(IniText, ReadsValuesLikeTheProfileCalls) {
  const std::string text =
      "x=0\r\n[Other]\r\nBID=other\r\n[ signin ]\r\n; BID=comment\r\n bid = \t12 \r\nAID=\"a b\"\r\nPID=\r\n"
      "[SignIn]\r\nZZ=second section\n";
  struct Row {
    const char* section;
    const char* key;
    std::optional<std::string> value;
  };
  const std::vector<Row> rows = {
      {"SignIn", "BID", "12"}, {"SignIn", "AID", "a b"}, {"SignIn", "PID", ""},  {"SignIn", "ZZ", std::nullopt},
      {"Other", "BID", "other"}, {"Absent", "BID", std::nullopt}, {"SignIn", "x", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.section) + "/" + row.key);
    EXPECT_EQ(IniValueOf(text, row.section, row.key), row.value);
  }
}

TEST(IniText, WrittenValuesReadBack) {
  const std::string text = IniWithValues("[SignIn]\r\nBID=old\r\n", "SignIn", kTags);
  for (const IniValue& value : kTags) EXPECT_EQ(IniValueOf(text, "SignIn", value.key), value.value);
}

}  // namespace
}  // namespace tvl
