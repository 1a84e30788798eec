#include "base/text_between.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

TEST(TextBetween, FirstOccurrencesByteForByte) {
  struct Row {
    const char* name;
    std::string_view source, start, end, expected;
  } rows[] = {
      {"to the end", "abc", "b", "", "c"},
      {"from the beginning", "abc", "", "b", "a"},
      {"missing start", "abc", "x", "c", ""},
      {"missing start, no end marker", "abc", "x", "", ""},
      {"missing end, no start marker", "abc", "", "x", ""},
      {"missing end", "abcd", "b", "x", ""},
      {"end right after start", "a[]b", "[", "]", ""},
      {"end only counts after start", "a]b[c]d", "[", "]", "c"},
      {"first start wins", "[1][2]", "[", "]", "1"},
      {"end marker overlapping start is not reused", "xax", "xa", "ax", ""},
      {"case matters", "ABC", "b", "", ""},
      {"multi-byte markers", "bid_12_p_34.exe", "bid_", "_p", "12"},
      {"both markers empty", "abc", "", "", "abc"},
      {"empty source", "", "a", "b", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TextBetween(row.source, row.start, row.end), row.expected);
  }
}

}  // namespace
}  // namespace tvl
