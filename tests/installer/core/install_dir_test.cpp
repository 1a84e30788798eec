#include "installer/core/install_dir.h"

#include "base/codepage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>

namespace tvl {
namespace {

constexpr std::uint64_t kGb = std::uint64_t{1} << 30;

// Bytes for a whole number of hundredths of a gigabyte, so rows read like the page's numbers.
constexpr std::uint64_t Hundredths(std::uint64_t hundredths) { return hundredths * kGb / 100; }

TEST(InstallDir, FreeSpaceIsRoundedToOneDecimalBeforeTruncating) {
  struct Row {
    const char* name;
    std::uint64_t bytes;
    std::uint64_t gb;
    std::string_view text;
  } rows[] = {
      {"nothing free", 0, 0, "0"},
      {"just under 0.05 GB", kGb / 20, 0, "0"},
      {"0.05 GB rounds up", kGb / 20 + 1, 0, "0.1"},
      {"12.3 GB", Hundredths(1230), 12, "12.3"},
      {"exactly 12 GB", 12 * kGb, 12, "12"},
      {"11.96 GB shows as 12", Hundredths(1196), 12, "12"},
      {"20.4 GB", Hundredths(2040), 20, "20.4"},
      {"20.94 GB", Hundredths(2094), 20, "20.9"},
      {"20.96 GB counts as 21", Hundredths(2096), 21, "21"},
      {"largest count of bytes", std::numeric_limits<std::uint64_t>::max(), std::uint64_t{1} << 34, "17179869184"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FreeSpaceGbFromBytes(row.bytes), row.gb);
    EXPECT_EQ(FreeSpaceTextFromBytes(row.bytes), row.text);
  }
}

TEST(InstallDir, DriveRootsAndSystemRoot) {
  EXPECT_EQ(DriveRootFrom("D"), "D:\\");
  EXPECT_EQ(DriveRootFrom("D:"), "D:\\");
  EXPECT_EQ(DriveRootFrom("D:\\"), "D:\\");
  EXPECT_EQ(SystemRootFromWindowsDir("C:\\Windows"), "C:\\");
  EXPECT_EQ(SystemRootFromWindowsDir("D:\\WINNT\\"), "D:\\");
}

TEST(InstallDir, DefaultFolderChoice) {
  const std::string programFiles = "C:\\Program Files";
  struct Row {
    const char* name;
    std::string systemRoot;
    std::map<std::string, std::uint64_t> freeBytes;  // fixed drives, in letter order by the map's ordering
    std::string programFiles;
    std::string expected;
  } rows[] = {
      {"other drive wins even with less space", "C:\\", {{"C:\\", 100 * kGb}, {"D:\\", 5 * kGb}}, programFiles,
       "D:\\tarvola"},
      {"whole-gigabyte tie goes to the earlier letter", "C:\\",
       {{"C:\\", 50 * kGb}, {"D:\\", Hundredths(2040)}, {"E:\\", Hundredths(2020)}}, programFiles, "D:\\tarvola"},
      {"rounding to a tenth can break the tie", "C:\\",
       {{"C:\\", 50 * kGb}, {"D:\\", Hundredths(2040)}, {"E:\\", Hundredths(2096)}}, programFiles, "E:\\tarvola"},
      {"most space wins", "C:\\", {{"C:\\", 1 * kGb}, {"D:\\", 3 * kGb}, {"E:\\", 9 * kGb}, {"F:\\", 2 * kGb}},
       programFiles, "E:\\tarvola"},
      {"only the system drive", "C:\\", {{"C:\\", 80 * kGb}}, programFiles, "C:\\Program Files\\tarvola"},
      {"no fixed drive at all", "C:\\", {}, programFiles, "C:\\Program Files\\tarvola"},
      {"system drive not first", "D:\\", {{"C:\\", 10 * kGb}, {"D:\\", 90 * kGb}}, programFiles, "C:\\tarvola"},
      {"a single drive other than the system one", "C:\\", {{"D:\\", 1 * kGb}}, programFiles, "D:\\tarvola"},
      {"system root missing from two drives", "X:\\", {{"C:\\", 1 * kGb}, {"D:\\", 0}}, programFiles, "C:\\tarvola"},
      {"every query failed", "C:\\", {{"C:\\", 0}, {"D:\\", 0}, {"E:\\", 0}}, programFiles, "D:\\tarvola"},
      {"32-bit Program Files", "C:\\", {{"C:\\", 5 * kGb}}, "C:\\Program Files (x86)",
       "C:\\Program Files (x86)\\tarvola"},
      {"no ProgramFiles variable", "C:\\", {{"C:\\", 5 * kGb}}, "", "C:\\Program Files\\tarvola"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DriveFacts drives{row.systemRoot, {}, row.programFiles};
    for (const auto& entry : row.freeBytes) drives.fixedDriveRoots.push_back(entry.first);
    struct TableLookup final : FreeSpaceLookup {
      const std::map<std::string, std::uint64_t>& freeBytes;
      explicit TableLookup(const std::map<std::string, std::uint64_t>& bytes) : freeBytes(bytes) {}
      std::uint64_t freeGb(const std::string& root) override {
        auto found = freeBytes.find(root);
        return found == freeBytes.end() ? 0 : FreeSpaceGbFromBytes(found->second);
      }
    } lookup(row.freeBytes);
    EXPECT_EQ(ChooseDefaultInstallDir(drives, lookup), row.expected);
  }
}

TEST(InstallDir, RootIsRefusedOnceAndTurnedIntoAFolder) {
  const std::string refused =
      "\xC7\xEB\xCE\xF0\xBD\xAB\xC8\xED\xBC\xFE\xB0\xB2\xD7\xB0\xD4\xDA\xC7\xFD\xB6\xAF\xC6\xF7\xB8\xF9\xC4\xBF\xC2"
      "\xBC\xA3\xA1";  // 请勿将软件安装在驱动器根目录！
  struct Row {
    std::string installDir;
    bool accepted;
    std::string after;
  } rows[] = {
      {"D:\\", false, "D:\\tarvola"},
      {"D:", false, "D:\\tarvola"},
      {"D:\\tarvola", true, "D:\\tarvola"},
      {"C:\\Program Files\\tarvola", true, "C:\\Program Files\\tarvola"},
      // The same root written otherwise, and a share's root.
      {"D:\\\\", false, "D:\\tarvola"},
      {"D:/", false, "D:\\tarvola"},
      {"\\\\server\\share\\", false, "\\\\server\\share\\tarvola"},
      {"E:\\", false, "E:\\tarvola"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.installDir);
    const InstallDirCheck check = CheckInstallDir(row.installDir);
    EXPECT_EQ(check.accepted, row.accepted);
    EXPECT_EQ(check.message, row.accepted ? "" : refused);
    EXPECT_EQ(check.folder, row.after);
    EXPECT_TRUE(CheckInstallDir(check.folder).accepted) << "the second attempt goes into the folder";
  }
}

// A character that code page 936 cannot hold reaches the check as '?' (an emoji as "??"). The folder is left as
// typed, so the user can mend it; a '|' that is the trail byte of a Chinese character is not one.
TEST(InstallDir, FolderWithCharactersNoNameMayHoldIsRefusedAsItIs) {
  const std::string refused =
      "\xB0\xB2\xD7\xB0\xC4\xBF\xC2\xBC\xD6\xD0\xBA\xAC\xD3\xD0\xCE\xDE\xB7\xA8\xCA\xB9\xD3\xC3\xB5\xC4\xD7\xD6\xB7\xFB"
      "\xA3\xAC\xC7\xEB\xB8\xFC\xBB\xBB\xB0\xB2\xD7\xB0\xC4\xBF\xC2\xBC\xA3\xA1";  // 安装目录中含有无法使用的字符，请更换安装目录！
  struct Row {
    const char* name;
    std::string installDir;
    bool accepted;
  } rows[] = {
      {"emoji that came in as question marks", "D:\\??\\tarvola", false},
      {"a character 936 lacks", "D:\\Z?rich", false},
      {"star", "D:\\a*b", false},
      {"pipe", "D:\\a|b", false},
      {"angle bracket", "D:\\a<b", false},
      {"quote", "D:\\\"a\"", false},
      {"control character", "D:\\a\tb", false},
      {"colon after the drive", "D:\\a:\\", false},
      {"Chinese", "D:\\\xB0\xB2\xD7\xB0", true},
      {"e acute", "D:\\caf\xA8\xA6", true},
      {"trail byte of the value of a pipe", "D:\\\xB0|", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const InstallDirCheck check = CheckInstallDir(row.installDir);
    EXPECT_EQ(check.accepted, row.accepted);
    EXPECT_EQ(check.message, row.accepted ? "" : refused);
    EXPECT_EQ(check.folder, row.installDir);
  }
}

// What a /D= folder may not be, the folder box may not be either: each would put the files somewhere else than
// a folder of the name shown (the root again, or wherever the current folder is). The text is left as typed.
TEST(InstallDir, FolderThatIsNotAFullPathOrHasADotStepIsRefusedAsItIs) {
  const std::string notFull =
      Cp936FromUtf16(u"安装目录必须是完整的路径（如 D:\\tarvola），请更换安装目录！");
  const std::string dots =
      Cp936FromUtf16(u"安装目录中不能含有“.”或“..”这样的目录名，请更换安装目录！");
  struct Row {
    std::string installDir;
    std::string message;  // empty: accepted
  } rows[] = {
      {"", notFull},
      {"tarvola", notFull},
      {"\\tarvola", notFull},
      {"D:tarvola", notFull},
      {"\\\\server", notFull},
      {"D:\\.", dots},
      {"D:\\x\\..", dots},
      {"D:\\x\\..\\tarvola", dots},
      {"D:\\x\\ . ", dots},
      {"D:\\x..y\\.tarvola", ""},
      {"\\\\server\\share\\tarvola", ""},
      {"D:/Apps/tarvola", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.installDir);
    const InstallDirCheck check = CheckInstallDir(row.installDir);
    EXPECT_EQ(check.accepted, row.message.empty());
    EXPECT_EQ(check.message, row.message);
    EXPECT_EQ(check.folder, row.installDir);
  }
}

}  // namespace
}  // namespace tvl
