#include "installer/core/archive_entry_path.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

TEST(ArchiveEntryPath, NamesInsideTheFolderBecomeBackslashPaths) {
  struct Row {
    std::u16string_view name;
    std::u16string_view path;
  } rows[] = {
      {u"TvlSoftMain.exe", u"TvlSoftMain.exe"},
      {u"Skin/ResPack/", u"Skin\\ResPack"},
      {u"Skin/ResPack/SoftClass/1/1 (1).png", u"Skin\\ResPack\\SoftClass\\1\\1 (1).png"},
      {u"Config\\main.ini", u"Config\\main.ini"},
      {u"a//b/./c", u"a\\b\\c"},
      {u"..a/b..", u"..a\\b.."},
      {u"数据/表.ini", u"数据\\表.ini"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name.begin(), row.name.end()));
    std::optional<std::u16string> path = SafeEntryPath(row.name);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, row.path);
  }
}

TEST(ArchiveEntryPath, NamesThatReachOutsideAreRefused) {
  const std::u16string_view names[] = {
      u"",          u"/",     u"./",           u"../x",     u"..\\x",
      u"a/../../x", u"a/..",  u"/x",           u"\\x",      u"\\\\server\\share\\x",
      u"C:\\x",     u"C:x",   u"c:/x",         u"x:stream", u"a/.. /x",
      u"a/.../x",   u". ./x", u"\\\\?\\C:\\x",
  };
  for (std::u16string_view name : names) {
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    EXPECT_FALSE(SafeEntryPath(name).has_value());
  }
}

}  // namespace
}  // namespace tvl
