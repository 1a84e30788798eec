#include "installer/temporary_file.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

TEST(TemporaryFile, EachGetsItsOwnFileInTheTemporaryFolderRemovedWithTheOwner) {
  std::string firstPath;
  std::string secondPath;
  {
    TemporaryFile first = TemporaryFile::Create(AsBytes("first"));
    TemporaryFile second = TemporaryFile::Create(AsBytes("second"));
    ASSERT_TRUE(first && second);
    firstPath = first.path();
    secondPath = second.path();
    EXPECT_NE(firstPath, secondPath);
    EXPECT_EQ(firstPath.substr(0, firstPath.rfind('\\')), testing::TemporaryFolderPath());
    EXPECT_EQ(testing::FileBytes(firstPath), ToBytes("first"));
    EXPECT_EQ(testing::FileBytes(secondPath), ToBytes("second"));

    TemporaryFile moved = std::move(first);
    EXPECT_FALSE(first);
    EXPECT_EQ(moved.path(), firstPath);
  }
  EXPECT_FALSE(testing::FileExists(firstPath));
  EXPECT_FALSE(testing::FileExists(secondPath));
}

}  // namespace
}  // namespace tvl
