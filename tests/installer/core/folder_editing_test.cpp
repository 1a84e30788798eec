#include "installer/core/folder_editing.h"

#include "base/codepage.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tvl {
namespace {

std::string Cp936(const char16_t* text) { return Cp936FromUtf16(text); }

TEST(FolderEditing, BrowsedFolderGetsTheProductFolder) {
  struct Row {
    std::string chosen;
    std::string folder;
  } rows[] = {
      {"", ""},
      {"E:\\", "E:\\tarvola"},
      {"E:\\Games", "E:\\Games\\tarvola"},
      {"\\\\server\\share", "\\\\server\\share\\tarvola"},
      {Cp936(u"D:\\游戏"), Cp936(u"D:\\游戏\\tarvola")},
      // The last byte of 圽 is the backslash byte: the folder does not end with a backslash.
      {Cp936(u"D:\\圽"), Cp936(u"D:\\圽\\tarvola")},
      {Cp936(u"D:\\圽\\"), Cp936(u"D:\\圽\\tarvola")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.chosen);
    EXPECT_EQ(FolderFromBrowsedChoice(row.chosen), row.folder);
  }
}

TEST(FolderEditing, DriveIsTheTextBeforeTheFirstColonBackslash) {
  struct Row {
    std::string folder;
    std::string drive;
  } rows[] = {
      {"D:\\tarvola", "D"},
      {"D:\\a:\\b", "D"},
      {"tarvola", ""},
      {"D:tarvola", ""},
      {"", ""},
      {"XY:\\tarvola", "XY"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.folder);
    EXPECT_EQ(DriveOfFolder(row.folder), row.drive);
  }
}

TEST(FolderEditing, SpaceTextsAndWhatTheyAllow) {
  constexpr std::uint64_t kMb = 1024 * 1024;
  constexpr std::uint64_t kGb = 1024 * kMb;
  const std::uint64_t required = 4078000;  // 3.889 MB
  struct Row {
    const char* what;
    FreeSpaceAnswer answer;
    std::uint64_t freeBytes;
    const char16_t* freeText;
    bool installEnabled;
    bool tooSmall;
  } rows[] = {
      {"room", FreeSpaceAnswer::Known, 12 * kGb + 3 * kGb / 10, u"可用空间：12.3 GB", true, false},
      {"exactly enough", FreeSpaceAnswer::Known, required, u"可用空间：0 GB", false, false},
      {"a byte short", FreeSpaceAnswer::Known, required - 1, u"可用空间：0 GB", false, true},
      {"rounds up to 0.1 GB", FreeSpaceAnswer::Known, 60 * kMb, u"可用空间：0.1 GB", true, false},
      {"no such drive", FreeSpaceAnswer::Failed, 0, u"可用空间：0 GB", false, false},
      {"no answer", FreeSpaceAnswer::NoAnswer, 0, u"可用空间：未知", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SpaceView view = SpaceViewFor(row.answer, row.freeBytes, required);
    EXPECT_EQ(view.requiredText, Cp936(u"所需空间：3.89MB"));
    EXPECT_EQ(view.freeText, Cp936(row.freeText));
    EXPECT_EQ(view.installEnabled, row.installEnabled);
    EXPECT_EQ(view.tooSmall, row.tooSmall);
  }
  // Shown as a tenth of a gigabyte and offered, yet short of a payload of 200 MB.
  SpaceView big = SpaceViewFor(FreeSpaceAnswer::Known, 60 * kMb, 200 * kMb);
  EXPECT_EQ(big.requiredText, Cp936(u"所需空间：200.00MB"));
  EXPECT_TRUE(big.installEnabled && big.tooSmall);
  EXPECT_EQ(FreeSpaceCaption("12.3"), Cp936(u"可用空间：12.3 GB"));
  EXPECT_EQ(NotEnoughSpaceMessage(), Cp936(u"磁盘空间不足，请选择其他安装目录！"));
}

}  // namespace
}  // namespace tvl
