/*
 * Checks FindBytes against a table of search cases, and the little-endian 32-bit write, read and
 * append.
 */
#include "base/bytes.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

// A start past the haystack's end, an empty needle and a needle running past the end all expect
// kNotFound, and an embedded zero byte is matched like any other.
TEST(Bytes, FindBytesTable) {
  struct Row {
    const char* name;
    std::string haystack;
    std::string needle;
    std::size_t from;
    std::size_t expected;
  } rows[] = {
      {"at start", "abcabc", "abc", 0, 0},
      {"second after from", "abcabc", "abc", 1, 3},
      {"from at end", "abc", "c", 3, kNotFound},
      {"from past end", "abc", "c", 7, kNotFound},
      {"needle longer than rest", "abc", "bcd", 1, kNotFound},
      {"empty needle", "abc", "", 0, kNotFound},
      {"embedded zero", std::string("a\0b", 3), std::string("\0b", 2), 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FindBytes(AsBytes(row.haystack), AsBytes(row.needle), row.from), row.expected);
  }
}

TEST(Bytes, LittleEndianFields) {
  Bytes bytes(6, 0);
  // Written at offset 1 of six zero bytes, the lowest byte 0x60 lands first and the highest 0x05
  // last, leaving both edge bytes zero.
  WriteU32Le(bytes, 1, 0x0534C960u);
  EXPECT_EQ(bytes, (Bytes{0x00, 0x60, 0xC9, 0x34, 0x05, 0x00}));
  EXPECT_EQ(ReadU32Le(bytes, 1), 0x0534C960u);
  Bytes appended;
  // Appending grows the empty vector to four bytes, read back from offset 0.
  AppendU32Le(appended, 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32Le(appended, 0), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace tvl
