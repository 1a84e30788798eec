/*
 * Checks PaddedDecimal against snprintf with zero and space padding, over values crossing digit
 * counts and the 32- and 64-bit limits.
 */
#include "base/decimal_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>

namespace tvl {
namespace {

// The C library's formatting is the reference: the callers replaced it.
TEST(PaddedDecimal, WritesWhatPrintfWrites) {
  const std::uint64_t values[] = {0, 1, 9, 10, 99, 100, 999, 1000, 12345, 99999, 100000, 4294967295u,
                                  4294967296u, std::numeric_limits<std::uint64_t>::max()};
  for (std::uint64_t value : values) {
    // Widths 0 and 1 pad nothing; 21 exceeds the 20 digits of the largest uint64, so every value
    // gets padded.
    for (int width : {0, 1, 2, 3, 4, 5, 21}) {
      char zero[32];
      char space[32];
      std::snprintf(zero, sizeof zero, "%0*llu", width, static_cast<unsigned long long>(value));
      std::snprintf(space, sizeof space, "%*llu", width, static_cast<unsigned long long>(value));
      SCOPED_TRACE(zero);
      EXPECT_EQ(PaddedDecimal(value, static_cast<std::size_t>(width)), zero);
      EXPECT_EQ(PaddedDecimal(value, static_cast<std::size_t>(width), ' '), space);
    }
  }
  // The one-argument form writes the digits alone.
  EXPECT_EQ(PaddedDecimal(7), "7");
}

}  // namespace
}  // namespace tvl
