/*
 * Checks that ReadWholeFile returns a file's bytes only when its size fits the bound, and nothing
 * for a missing file.
 */
#include "base/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tvl {
namespace {

TEST(ReadWholeFileTest, ReadsAFileUpToItsBoundAndNothingOfALargerOne) {
  const std::string path = "tvl-files-test-" + std::to_string(std::rand()) + ".bin";
  const Bytes written = ToBytes("ten bytes!");
  ASSERT_TRUE(WriteWholeFile(path, written));
  EXPECT_EQ(ReadWholeFile(path), written);
  EXPECT_EQ(ReadWholeFile(path, written.size()), written);
  // The ten-byte file fails bounds of 9 and 0 instead of being cut short.
  EXPECT_FALSE(ReadWholeFile(path, written.size() - 1).has_value());
  EXPECT_FALSE(ReadWholeFile(path, 0).has_value());
  std::remove(path.c_str());
  EXPECT_FALSE(ReadWholeFile(path).has_value());
}

}  // namespace
}  // namespace tvl
