/*
 * Checks conversions between code page 936 and UTF-16: round trips, '?' for characters without a
 * form, an exact conversion that refuses lossy text, and decoding past invalid bytes.
 */
#include "base/codepage.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

// Each row must convert both ways, so every byte string is the exact form of its UTF-16 text.
TEST(Codepage, KnownCharactersBothWays) {
  struct Row {
    const char* name;
    std::string cp936;
    std::u16string utf16;
  } rows[] = {
      {"按", "\xB0\xB4", u"按"},
      {"ascii", "TvlInstall.exe", u"TvlInstall.exe"},
      {"mixed", "VadidadUZ_\xBF\xD8\xBC\xFE\xBE\xE4\xB1\xFA", u"VadidadUZ_控件句柄"},
      {"fullwidth punctuation", "\xA3\xAC\xA3\xBF", u"，？"},
      {"empty", "", u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Utf16FromCp936(row.cp936), row.utf16);
    EXPECT_EQ(Cp936FromUtf16(row.utf16), row.cp936);
  }
}

TEST(Codepage, CharacterOutsideTheCodePageBecomesQuestionMark) {
  // U+0E01 (Thai) has no code-page-936 form.
  EXPECT_EQ(Cp936FromUtf16(u"a\u0E01b"), "a?b");
}

// "ö" has a best-fit look-alike in the system's table ("o"); a path converted that way would name another file.
TEST(Codepage, OnlyExactTextsConvertExactly) {
  struct Row {
    const char* name;
    std::u16string utf16;
    // nullopt means no exact form: the exact conversion returns nothing instead of a substituted
    // '?'.
    std::optional<std::string> cp936;
  } rows[] = {
      {"Chinese", u"D:\\安装", "D:\\\xB0\xB2\xD7\xB0"},
      {"e acute, a pinyin letter of the code page", u"caf\u00E9", "caf\xA8\xA6"},
      {"o diaeresis", u"Z\u00F6rich", std::nullopt},
      {"emoji", u"a\U0001F600", std::nullopt},
      {"lone surrogate", u"a\xD800", std::nullopt},
      {"a real question mark", u"why?", "why?"},
      {"empty", u"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ExactCp936FromUtf16(row.utf16), row.cp936);
  }
  // The lossy conversion of the same text gives '?' for ö, not a look-alike letter.
  EXPECT_EQ(Cp936FromUtf16(u"Z\u00F6rich"), "Z?rich");
}

TEST(Codepage, InvalidBytesDoNotStopTheConversion) {
  // The literal is split so \xFF doesn't take the following b as another hex digit.
  std::u16string text = Utf16FromCp936("a\xFF" "b");
  ASSERT_FALSE(text.empty());
  // Only the ends are checked; what replaces the invalid byte is left open.
  EXPECT_EQ(text.front(), u'a');
  EXPECT_EQ(text.back(), u'b');
}

}  // namespace
}  // namespace tvl
