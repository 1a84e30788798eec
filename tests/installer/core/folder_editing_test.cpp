#include "installer/core/folder_editing.h"

#include "base/codepage.h"

#include <gtest/gtest.h>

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

TEST(FolderEditing, SpaceTexts) {
  EXPECT_EQ(RequiredSpaceText(), Cp936(u"所需空间：3.89MB"));
  EXPECT_EQ(FreeSpaceCaption("12.3"), Cp936(u"可用空间：12.3 GB"));
  EXPECT_EQ(FreeSpaceCaption("0"), Cp936(u"可用空间：0 GB"));
}

}  // namespace
}  // namespace tvl
