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
      {u"..a/b..c", u"..a\\b..c"},
      {u"CONSOLE/COM0/LPT10.txt/nul_x", u"CONSOLE\\COM0\\LPT10.txt\\nul_x"},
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
      // Trimmed by Windows into another name.
      u"a./x",      u"x.",    u"dir /x",       u"x ",
      // Not file names at all.
      u"a<b",       u"a>b",   u"a\"b",         u"a|b",      u"a?b",
      u"a*b",       u"a\tb",  u"a\x01",       u"a\x7F",
      // Devices, whatever their case or extension.
      u"CON",       u"prn.txt", u"x/Aux/y",    u"NUL.tar.gz", u"com1",
      u"LPT9.log",  u"con .txt", u"COM\u00B9",  u"lpt\u00B2.txt", u"x/Com\u00B3 .log/y",
  };
  for (std::u16string_view name : names) {
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    EXPECT_FALSE(SafeEntryPath(name).has_value());
  }
}

}  // namespace
}  // namespace tvl
