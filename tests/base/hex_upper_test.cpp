/*
 * Checks HexUpper against snprintf's %02X for all 256 byte values, plus a short case and empty
 * input.
 */
#include "base/hex_upper.h"

#include "base/bytes.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace tvl {
namespace {

TEST(HexUpper, EveryByteValueInOrder) {
  Bytes all(256);
  std::string expected;
  for (int i = 0; i < 256; ++i) {
    all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    char digits[3];
    std::snprintf(digits, sizeof(digits), "%02X", i);
    expected += digits;
  }
  EXPECT_EQ(HexUpper(all), expected);
  // 0x0A keeps its leading zero, so every byte takes two digits.
  EXPECT_EQ(HexUpper(Bytes{0x0A, 0xFF}), "0AFF");
  EXPECT_EQ(HexUpper({}), "");
}

}  // namespace
}  // namespace tvl
