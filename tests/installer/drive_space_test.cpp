#include "installer/page/drive_space.h"

#include <gtest/gtest.h>

#include <string>

#include <windows.h>

namespace tvl {
namespace {

constexpr UINT kAnswered = WM_APP + 1;

char MissingDriveLetter() {
  DWORD present = ::GetLogicalDrives();
  for (int index = 25; index >= 0; --index) {
    if (!(present & (DWORD{1} << index))) return static_cast<char>('A' + index);
  }
  return 0;
}

TEST(DriveSpace, TheSystemDriveAnswersOthersFailAtOnce) {
  const DriveSpace c = AskDriveSpace("c");
  ASSERT_EQ(c.answer, DriveSpace::Answer::Known);
  EXPECT_GT(c.freeBytes, 0u);
  ULARGE_INTEGER totalFree{};
  ASSERT_TRUE(::GetDiskFreeSpaceExW(L"C:\\", nullptr, nullptr, &totalFree));
  // The whole volume's free bytes, give or take what others wrote meanwhile.
  EXPECT_LT(c.freeBytes > totalFree.QuadPart ? c.freeBytes - totalFree.QuadPart : totalFree.QuadPart - c.freeBytes,
            64u << 20);
  EXPECT_GT(c.clusterBytes, 0u);
  EXPECT_EQ(c.clusterBytes & (c.clusterBytes - 1), 0u) << "a cluster is a power of two bytes";

  const char missing = MissingDriveLetter();
  ASSERT_NE(missing, 0);
  for (const std::string& letter : {std::string(1, missing), std::string(), std::string("CD"), std::string("1"),
                                    std::string("\xD6\xD0")}) {
    SCOPED_TRACE(letter);
    EXPECT_EQ(AskDriveSpace(letter).answer, DriveSpace::Answer::Failed);
  }
}

// Not waited for at all, the drive mostly has not answered yet: then the answer is announced once it comes, and the
// next question is answered.
TEST(DriveSpace, AnAnswerAfterTheWaitIsAnnounced) {
  HWND window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  const DriveSpace first = AskDriveSpace("C", 0, window, kAnswered);
  if (first.answer == DriveSpace::Answer::NoAnswer) {
    MSG message{};
    const DWORD start = ::GetTickCount();
    bool announced = false;
    while (!announced && ::GetTickCount() - start < 10000) {
      if (::PeekMessageW(&message, window, kAnswered, kAnswered, PM_REMOVE)) {
        announced = true;
      } else {
        ::Sleep(10);
      }
    }
    EXPECT_TRUE(announced);
  } else {
    EXPECT_EQ(first.answer, DriveSpace::Answer::Known);
  }
  EXPECT_EQ(AskDriveSpace("C").answer, DriveSpace::Answer::Known);
  ::DestroyWindow(window);
}

}  // namespace
}  // namespace tvl
