#include "installer/unpack_archive.h"

#include "base/codepage.h"
#include "base/files.h"
#include "scratch_folder.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace tvl {
namespace {

using testing::FileBytes;
using testing::FolderEntries;
using testing::MakeZip;
using testing::ScratchFolder;
using testing::ZipEntry;

std::string Text(const std::optional<Bytes>& bytes) { return bytes ? ToText(*bytes) : "<missing>"; }

class UnpackArchiveTest : public ::testing::Test {
 protected:
  // The archive lies beside the target folder, so that a write outside the target would land in scratch_.
  std::string SaveArchive(const std::vector<ZipEntry>& entries) {
    Bytes bytes = MakeZip(entries);
    EXPECT_FALSE(bytes.empty());
    return SaveBytes(bytes);
  }
  std::string SaveBytes(const Bytes& bytes) {
    std::string path = scratch_ / "archive.zip";
    WriteWholeFile(path, bytes);
    return path;
  }

  ScratchFolder scratch_{"tvl-unpack-test"};
  std::string target_ = scratch_ / "level1\\level2\\target";
};

TEST_F(UnpackArchiveTest, CreatesTheFolderChainAndWritesEveryEntry) {
  std::string archive = SaveArchive({
      {"TvlSoftMain.exe", "main"},
      {"Config/", ""},
      {"Config/main.ini", "[main]"},
      {"Skin/ResPack/SoftClass/1/1 (1).png", "picture"},  // no folder entries for this one
      {"Empty/", ""},
  });
  ASSERT_TRUE(UnpackArchive(archive, target_));
  EXPECT_EQ(Text(FileBytes(target_ + "\\TvlSoftMain.exe")), "main");
  EXPECT_EQ(Text(FileBytes(target_ + "\\Config\\main.ini")), "[main]");
  EXPECT_EQ(Text(FileBytes(target_ + "\\Skin\\ResPack\\SoftClass\\1\\1 (1).png")), "picture");
  EXPECT_TRUE(testing::FolderExists(target_ + "\\Empty"));
}

TEST_F(UnpackArchiveTest, ReplacesReadOnlyHiddenAndSystemFilesAndLeavesThemNormal) {
  ASSERT_TRUE(
      ::CreateDirectoryW(reinterpret_cast<const wchar_t*>(Utf16FromCp936(scratch_ / "level1").c_str()), nullptr));
  std::string existing = scratch_ / "level1\\TvlSoftMain.exe";
  std::string archive = SaveArchive({{"TvlSoftMain.exe", "new"}});
  for (DWORD attributes : {DWORD{FILE_ATTRIBUTE_READONLY}, DWORD{FILE_ATTRIBUTE_HIDDEN},
                           DWORD{FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY}}) {
    SCOPED_TRACE(attributes);
    testing::WriteFile(existing, "old version, much longer than the new one");
    ::SetFileAttributesW(reinterpret_cast<const wchar_t*>(Utf16FromCp936(existing).c_str()), attributes);

    ASSERT_TRUE(UnpackArchive(archive, scratch_ / "level1"));
    EXPECT_EQ(Text(FileBytes(existing)), "new");
    EXPECT_EQ(testing::FileAttributes(existing) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), 0u);
  }
}

// Entries are written in pieces of several megabytes: one larger than a piece, one that fills it exactly and
// an empty one must all come out whole.
TEST_F(UnpackArchiveTest, LargeAndEmptyEntriesComeOutWhole) {
  auto pattern = [](std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>((i * 7 + i / 4093) & 0xFF);
    return text;
  };
  const std::string large = pattern(9 * 1024 * 1024 + 123);
  const std::string exact = pattern(8 * 1024 * 1024);
  std::string archive = SaveArchive({{"large.bin", large}, {"exact.bin", exact}, {"empty.txt", ""}});
  ASSERT_TRUE(UnpackArchive(archive, target_));
  EXPECT_TRUE(Text(FileBytes(target_ + "\\large.bin")) == large);
  EXPECT_TRUE(Text(FileBytes(target_ + "\\exact.bin")) == exact);
  EXPECT_EQ(Text(FileBytes(target_ + "\\empty.txt")), "");
}

TEST_F(UnpackArchiveTest, UnsafeEntryNamesFailBeforeAnythingIsWritten) {
  for (const char* unsafe : {"../x", "/x", "C:\\x", "a/../../x", "..\\..\\x", "C:x"}) {
    SCOPED_TRACE(unsafe);
    std::string archive = SaveArchive({{"TvlSoftMain.exe", "main"}, {unsafe, "escaped"}, {"later.txt", "later"}});
    EXPECT_FALSE(UnpackArchive(archive, target_));
    // Only the archive and the (empty) target chain exist: nothing outside, nothing inside either.
    EXPECT_EQ(FolderEntries(scratch_.path()), (std::vector<std::string>{"archive.zip", "level1"}));
    EXPECT_EQ(FolderEntries(scratch_ / "level1"), std::vector<std::string>{"level2"});
    EXPECT_EQ(FolderEntries(scratch_ / "level1\\level2"), std::vector<std::string>{"target"});
    EXPECT_TRUE(FolderEntries(target_).empty());
    EXPECT_FALSE(testing::FileExists("C:\\x"));
  }
}

TEST_F(UnpackArchiveTest, DamagedArchivesFail) {
  Bytes good = MakeZip({{"TvlSoftMain.exe", std::string(5000, 'm')}, {"Config/main.ini", "[main]"}});
  ASSERT_FALSE(good.empty());
  Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  Bytes corruptData = good;
  // Past the first local header (30 bytes + name), inside the compressed data of the first entry.
  for (std::size_t i = 50; i < 60; ++i) corruptData[i] ^= 0x5A;
  Bytes notZip = ToBytes("this is not an archive at all");

  for (const auto& [name, bytes] :
       {std::pair{"truncated", truncated}, std::pair{"corrupt data", corruptData}, std::pair{"not a zip", notZip},
        std::pair{"empty file", Bytes{}}}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(UnpackArchive(SaveBytes(bytes), target_));
    std::optional<Bytes> main = FileBytes(target_ + "\\TvlSoftMain.exe");
    EXPECT_TRUE(!main || ToText(*main) != std::string(5000, 'm')) << "a damaged entry must not pass as whole";
  }
}

TEST_F(UnpackArchiveTest, MissingArchiveOrEmptyArgumentsFail) {
  std::string archive = SaveArchive({{"a.txt", "a"}});
  EXPECT_FALSE(UnpackArchive(scratch_ / "absent.zip", target_));
  EXPECT_FALSE(UnpackArchive("", target_));
  EXPECT_FALSE(UnpackArchive(archive, ""));
  EXPECT_FALSE(testing::FolderExists(target_)) << "nothing is created for an archive that is not there";
}

TEST_F(UnpackArchiveTest, FolderThatCannotBeCreatedFails) {
  testing::WriteFile(scratch_ / "level1", "a file where a folder must go");
  std::string archive = SaveArchive({{"a.txt", "a"}});
  EXPECT_FALSE(UnpackArchive(archive, target_));
}

// 嘰 is 0x87 0x5C in code page 936: its second byte is a backslash that must not split the name.
TEST_F(UnpackArchiveTest, ChineseNamesAndFoldersRoundTrip) {
  const std::string folder = Cp936FromUtf16(u"安装嘰目录");
  const std::string name = Cp936FromUtf16(u"数据/嘰表.ini");
  ASSERT_NE(name.find('\\'), std::string::npos);
  std::string archive = SaveArchive({{name, "data"}});
  ASSERT_TRUE(UnpackArchive(archive, scratch_ / folder));
  EXPECT_EQ(Text(FileBytes(scratch_ / (folder + "\\" + Cp936FromUtf16(u"数据\\嘰表.ini")))), "data");
}

}  // namespace
}  // namespace tvl
