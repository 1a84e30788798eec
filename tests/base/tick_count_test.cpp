#include "base/tick_count.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tvl {
namespace {

// The tick wraps every 49.7 days; a time-out that straddles the wrap must neither end at once nor never.
TEST(TickCount, TimeOutsHoldAcrossTheWrap) {
  struct Row {
    const char* name;
    std::uint32_t start, limit, now;
    std::uint32_t elapsed, left;
  };
  const Row rows[] = {
      {"just begun", 1000, 500, 1000, 0, 500},
      {"half way", 1000, 500, 1250, 250, 250},
      {"exactly at the limit", 1000, 500, 1500, 500, 0},
      {"long past", 1000, 500, 90000, 89000, 0},
      {"begun before the wrap, still running", 0xFFFFFF00u, 0x300, 0x100, 0x200, 0x100},
      {"begun before the wrap, run out after it", 0xFFFFFF00u, 0x300, 0x300, 0x400, 0},
      {"begun at the last tick", 0xFFFFFFFFu, 10, 0, 1, 9},
      {"no time at all", 5, 0, 5, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ElapsedTicks(row.start, row.now), row.elapsed);
    EXPECT_EQ(TicksLeft(row.start, row.limit, row.now), row.left);
  }
}

// Where Windows has no 64-bit count, one is kept from the 32-bit readings. It must go on across the wrap and
// never go back.
TEST(TickCount, CountKeptFromReadingsGoesOnAcrossTheWrap) {
  struct Row {
    const char* name;
    std::uint64_t previous;
    std::uint32_t now;
    std::uint64_t expected;
  };
  const Row rows[] = {
      {"first reading", 0, 1234, 1234},
      {"same reading again", 1234, 1234, 1234},
      {"later reading", 1234, 5000, 5000},
      {"wrapped", 0xFFFFFF00u, 0x10, 0x100000010u},
      {"later epoch, later reading", 0x300000010u, 0x20, 0x300000020u},
      {"later epoch, wrapped again", 0x3FFFFFFFFu, 0, 0x400000000u},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ExtendedTick(row.previous, row.now), row.expected);
  }
}

}  // namespace
}  // namespace tvl
