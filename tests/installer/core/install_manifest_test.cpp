#include "installer/core/install_manifest.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

TEST(InstallManifestTest, TextRoundTripsWithChineseNamesAndMergesAReinstall) {
  InstallManifest first;
  first.files = {u"TvlSoftMain.exe", u"Skin\\ResPack\\Skin.cdb", u"塔沃拉软件助手.lnk"};
  first.folders = {u"Skin", u"Skin\\ResPack"};
  std::optional<InstallManifest> read = ParseInstallManifest(InstallManifestText(first));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->files, first.files);
  EXPECT_EQ(read->folders, first.folders);

  InstallManifest second;
  second.files = {u"TvlSoftMain.exe", u"Config\\main.ini"};
  second.folders = {u"Config"};
  read->merge(second);
  EXPECT_EQ(read->files, (std::set<std::u16string>{u"Config\\main.ini", u"Skin\\ResPack\\Skin.cdb",
                                                   u"TvlSoftMain.exe", u"塔沃拉软件助手.lnk"}));
  EXPECT_EQ(FoldersDeepestFirst(*read), (std::vector<std::u16string>{u"Skin\\ResPack", u"Config", u"Skin"}));
}

// A record that was tampered with or damaged is not trusted in part: the uninstaller must not be led outside the
// install folder by it.
TEST(InstallManifestTest, AnythingButAWellFormedRecordIsUnreadable) {
  const char* const rows[] = {
      "",
      "F TvlSoftMain.exe\r\n",                          // no first line
      "TvlInstall files 2\r\nF a.txt\r\n",             // another version
      "TvlInstall files 1\r\nF ..\\..\\Windows\\a\r\n",  // outside the folder
      "TvlInstall files 1\r\nD C:\\Users\r\n",           // an absolute path
      "TvlInstall files 1\r\nF \\a.txt\r\n",             // from the drive's root
      "TvlInstall files 1\r\nF Skin/a.png\r\n",          // not in the written form
      "TvlInstall files 1\r\nX a.txt\r\n",               // neither kind
      "TvlInstall files 1\r\nF \r\n",                    // no path
  };
  for (const char* text : rows) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseInstallManifest(text));
  }
  std::optional<InstallManifest> empty = ParseInstallManifest("TvlInstall files 1\n");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->files.empty() && empty->folders.empty());
}

}  // namespace
}  // namespace tvl
