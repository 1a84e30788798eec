#include "installer/core/payload_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace tvl {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

TEST(PayloadSize, FilesRoundedUpToWholeClusters) {
  struct Row {
    std::vector<std::uint64_t> sizes;
    std::uint64_t cluster;
    std::uint64_t bytes;
  } rows[] = {
      {{}, 4096, 0},
      {{0, 0}, 4096, 0},                  // empty files take no cluster
      {{1, 4096, 4097}, 4096, 4096 * 4},  // a byte more than a cluster takes two
      {{1, 4096, 4097}, 0, 8194},         // cluster unknown: the sizes as they are
      {{1, 4096, 4097}, 1, 8194},
      {{kMax - 10, 5}, 4096, kMax},       // saturates rather than wrapping round to a small number
      {{kMax - 1}, 4096, kMax},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.cluster);
    EXPECT_EQ(BytesOnDrive(row.sizes, row.cluster), row.bytes);
  }
}

TEST(PayloadSize, KilobytesAndMegabytesNeverShownSmaller) {
  struct Row {
    std::uint64_t bytes;
    std::uint32_t kilobytes;
    const char* megabytes;
  } rows[] = {
      {0, 0, "0.00"},
      {1, 1, "0.01"},
      {1024, 1, "0.01"},
      {1025, 2, "0.01"},
      {1024 * 1024, 1024, "1.00"},
      {1024 * 1024 + 1, 1025, "1.01"},
      {4078000, 3983, "3.89"},               // 3.8890... MB
      {4079000, 3984, "3.90"},               // 3.8900..4 MB: a hair above 3.89
      {1024 * 1024 * 100 - 1, 102400, "100.00"},
      {1ull << 30, 1u << 20, "1024.00"},
      {kMax, std::numeric_limits<std::uint32_t>::max(), "17592186044416.00"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    EXPECT_EQ(KilobytesRoundedUp(row.bytes), row.kilobytes);
    EXPECT_EQ(MegabytesText(row.bytes), row.megabytes);
  }
}

}  // namespace
}  // namespace tvl
