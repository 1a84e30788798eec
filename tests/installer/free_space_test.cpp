#include "installer/system/free_space.h"

#include "installer/core/install_dir.h"

#include <gtest/gtest.h>

#include <string>

#include <windows.h>

namespace tvl {
namespace {

// The last drive letter that this prefix does not map.
char MissingDriveLetter() {
  DWORD present = ::GetLogicalDrives();
  for (int index = 25; index >= 0; --index) {
    if (!(present & (DWORD{1} << index))) return static_cast<char>('A' + index);
  }
  return 0;
}

TEST(FreeSpace, MissingDriveOrNoDrivePartCountsAsNothing) {
  char letter = MissingDriveLetter();
  ASSERT_NE(letter, 0);
  const std::string drive(1, letter);
  EXPECT_EQ(FreeSpaceText(drive), "0");
  EXPECT_EQ(FreeSpaceGb(drive + ":\\"), 0u);
  EXPECT_EQ(FreeSpaceGb(drive), 0u);
  EXPECT_EQ(FreeSpaceText(""), "0");
  EXPECT_EQ(FreeSpaceGb("tarvola"), 0u);
}

TEST(FreeSpace, SystemDriveAgreesWithTheVolumeFreeBytes) {
  ULARGE_INTEGER totalFree{};
  ASSERT_TRUE(::GetDiskFreeSpaceExW(L"C:\\", nullptr, nullptr, &totalFree));
  double expected = std::stod(FreeSpaceTextFromBytes(totalFree.QuadPart));
  // Other processes write to the same disk meanwhile, so allow a little drift.
  EXPECT_NEAR(std::stod(FreeSpaceText("C")), expected, 0.5);
  EXPECT_NEAR(static_cast<double>(FreeSpaceGb("C:\\")), expected, 1.0);
  EXPECT_EQ(FreeSpaceGb("C:"), FreeSpaceGb("C:\\"));
}

}  // namespace
}  // namespace tvl
