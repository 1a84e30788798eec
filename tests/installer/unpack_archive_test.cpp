#include "installer/job/unpack_archive.h"

#include "base/codepage.h"
#include "base/files.h"
#include "base/protected_folder.h"
#include "base/temporary_file.h"
#include "base/unlinked_files.h"
#include "base/utf8.h"
#include "base/wide_text.h"
#include "scratch_folder.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

namespace tvl {
namespace {

using testing::FileBytes;
using testing::FolderEntries;
using testing::MakeZip;
using testing::ScratchFolder;
using testing::ZipEntry;

std::string Text(const std::optional<Bytes>& bytes) { return bytes ? ToText(*bytes) : "<missing>"; }

std::uint32_t Read32(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}
std::uint16_t Read16(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
void Write32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// What a hostile or damaged archive says about an entry, changed alike in its local header and in the central
// directory, so that the two still agree with each other.
struct EntryLie {
  std::uint32_t crcXor = 0;
  std::int64_t sizeChange = 0;
  std::uint16_t addFlags = 0;
};

// Applies lie to the entry named name of a plain (not ZIP64) archive.
void Lie(Bytes& zip, std::string_view name, const EntryLie& lie) {
  std::size_t end = zip.size() - 22;  // the end record, without a comment
  ASSERT_EQ(Read32(zip, end), 0x06054b50u);
  std::size_t at = Read32(zip, end + 16);
  for (std::uint16_t n = Read16(zip, end + 10); n > 0; --n) {
    ASSERT_EQ(Read32(zip, at), 0x02014b50u);
    std::size_t nameLength = Read16(zip, at + 28);
    std::size_t next = at + 46 + nameLength + Read16(zip, at + 30) + Read16(zip, at + 32);
    if (std::string_view(reinterpret_cast<const char*>(zip.data() + at + 46), nameLength) == name) {
      std::size_t local = Read32(zip, at + 42);
      // Flags, CRC and uncompressed size in the central record and in the local header.
      for (auto [flags, crc, size] : {std::tuple{at + 8, at + 16, at + 24}, std::tuple{local + 6, local + 14, local + 22}}) {
        zip[flags] = static_cast<std::uint8_t>(zip[flags] | lie.addFlags);
        Write32(zip, crc, Read32(zip, crc) ^ lie.crcXor);
        Write32(zip, size, static_cast<std::uint32_t>(Read32(zip, size) + lie.sizeChange));
      }
    }
    at = next;
  }
}

// One entry of a folder's DACL: who, what they may do, and how it passes to what is made inside.
struct AccessEntry {
  std::string who;  // the SID as text
  std::uint32_t mask;
  std::uint8_t flags;
  bool operator==(const AccessEntry&) const = default;
};
[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const AccessEntry& entry) {
  return out << "{" << entry.who << " " << std::hex << entry.mask << " flags " << int{entry.flags} << std::dec << "}";
}

struct FolderDacl {
  bool isProtected = false;  // nothing inherited from the parent
  std::vector<AccessEntry> allowed;
  std::size_t otherEntries = 0;
  bool operator==(const FolderDacl&) const = default;
};

// The DACL of path read back from the system; empty when it cannot be read.
std::optional<FolderDacl> ReadDacl(const std::string& path) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  std::u16string wide = Utf16FromCp936(path);
  if (::GetNamedSecurityInfoW(Wide(wide), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &descriptor) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  FolderDacl read;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (::GetSecurityDescriptorControl(descriptor, &control, &revision)) {
    read.isProtected = (control & SE_DACL_PROTECTED) != 0;
  }
  for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!::GetAce(dacl, i, &ace)) continue;
    auto* header = static_cast<ACE_HEADER*>(ace);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
      ++read.otherEntries;
      continue;
    }
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    wchar_t* sid = nullptr;
    std::string who = "?";
    if (::ConvertSidToStringSidW(&allowed->SidStart, &sid)) {
      who = Utf8FromUtf16(FromWide(sid));
      ::LocalFree(sid);
    }
    read.allowed.push_back({who, allowed->Mask, header->AceFlags});
  }
  ::LocalFree(descriptor);
  return read;
}

bool CreateFolderWithDacl(const std::string& path, const wchar_t* sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr)) {
    return false;
  }
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
  const bool made = ::CreateDirectoryW(Wide(Utf16FromCp936(path)), &attributes);
  ::LocalFree(descriptor);
  return made;
}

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
  EXPECT_FALSE(UnpackArchive(archive, target_, [](const ArchiveListing&) { return false; }));
  EXPECT_TRUE(FolderEntries(target_).empty()) << "a refusal before writing stops the unpack";

  ArchiveListing seen;
  ASSERT_TRUE(UnpackArchive(archive, target_, [&](const ArchiveListing& listing) {
    seen = listing;
    return FolderEntries(target_).empty();  // told before the first entry is written
  }));
  EXPECT_EQ(seen.files, (std::set<std::u16string>{u"Config\\main.ini", u"Skin\\ResPack\\SoftClass\\1\\1 (1).png",
                                                  u"TvlSoftMain.exe"}));
  EXPECT_EQ(seen.folders, (std::set<std::u16string>{u"Config", u"Empty", u"Skin", u"Skin\\ResPack",
                                                    u"Skin\\ResPack\\SoftClass", u"Skin\\ResPack\\SoftClass\\1"}));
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

// Files are moved into place relative to their folder's handle; Wine refuses that move over an existing name of a
// single character, which then goes by path.
TEST_F(UnpackArchiveTest, ExistingFilesWithOneCharacterNamesAreReplaced) {
  std::string archive = SaveArchive({{"a", "new a"}, {"b/c", "new c"}, {"de", "new de"}});
  ASSERT_TRUE(UnpackArchive(archive, scratch_ / "level1"));
  for (const char* name : {"a", "b\\c", "de"}) testing::WriteFile(scratch_ / ("level1\\" + std::string(name)), "old");

  ASSERT_TRUE(UnpackArchive(archive, scratch_ / "level1"));
  EXPECT_EQ(Text(FileBytes(scratch_ / "level1\\a")), "new a");
  EXPECT_EQ(Text(FileBytes(scratch_ / "level1\\b\\c")), "new c");
  EXPECT_EQ(Text(FileBytes(scratch_ / "level1\\de")), "new de");
}

// A new file is moved into place through the handle that wrote it, under a name of its own making: the folder
// must be understood as the by-name calls understand it, whichever way it was written.
TEST_F(UnpackArchiveTest, FolderWrittenWithSlashesOrDotsLandsWhereItsNameLeads) {
  std::string archive = SaveArchive({{"Config/main.ini", "[main]"}, {"TvlSoftMain.exe", "main"}});
  const std::string base = scratch_ / "level1";
  for (const auto& [written, meant] : {std::pair{base + "/forward/slashes", base + "\\forward\\slashes"},
                                       std::pair{base + "\\gone\\..\\dots\\.", base + "\\dots"}}) {
    SCOPED_TRACE(written);
    ASSERT_TRUE(UnpackArchive(archive, written));
    EXPECT_EQ(Text(FileBytes(meant + "\\TvlSoftMain.exe")), "main");
    EXPECT_EQ(FolderEntries(meant + "\\Config"), std::vector<std::string>{"main.ini"});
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
    // Only the archive exists: nothing outside, not even the target's folders.
    EXPECT_EQ(FolderEntries(scratch_.path()), std::vector<std::string>{"archive.zip"});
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

TEST(ArchiveFileSizes, EachFileUnpackedFoldersLeftOutDamageRefused) {
  Bytes good = MakeZip({{"TvlSoftMain.exe", std::string(5000, 'm')},
                        {"Config/", ""},
                        {"Config/main.ini", "[main]"},
                        {"empty.txt", ""}});
  ASSERT_FALSE(good.empty());
  EXPECT_EQ(ArchiveFileSizes(good), (std::vector<std::uint64_t>{5000, 6, 0}));

  Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  EXPECT_EQ(ArchiveFileSizes(truncated), std::nullopt);
  EXPECT_EQ(ArchiveFileSizes(ToBytes("this is not an archive at all")), std::nullopt);
  EXPECT_EQ(ArchiveFileSizes(Bytes{}), std::nullopt);
  EXPECT_EQ(ArchiveFileSizes(MakeZip({{"../outside.txt", "x"}})), std::nullopt);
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

// Refused as a whole before anything is written, not even the target's folders.
TEST_F(UnpackArchiveTest, HostileArchivesAreRefusedBeforeAnythingIsWritten) {
  auto lying = [](std::vector<ZipEntry> entries, std::string_view name, EntryLie lie) {
    Bytes zip = MakeZip(entries);
    Lie(zip, name, lie);
    return zip;
  };
  // Each entry claims close to 4 GiB: together far beyond any drive's free space, in a small archive.
  std::vector<ZipEntry> bomb;
  for (int i = 0; i < 1000; ++i) bomb.push_back({"part" + std::to_string(i) + ".bin", ""});
  Bytes bombZip = MakeZip(bomb);
  for (const ZipEntry& entry : bomb) Lie(bombZip, entry.name, {0, 0xFFFFFFF0, 0});
  const std::string longName(MAX_PATH - target_.size(), 'n');

  struct Row {
    const char* name;
    Bytes archive;
  } rows[] = {
      {"encrypted entry", lying({{"a.txt", "a"}, {"secret.txt", "s"}}, "secret.txt", {0, 0, 1})},
      {"two names for one file", MakeZip({{"Data/Main.ini", "1"}, {"DATA/main.INI", "2"}})},
      {"a file where a folder goes", MakeZip({{"Skin", "file"}, {"Skin/a.png", "picture"}})},
      {"a path too long to open", MakeZip({{"a.txt", "a"}, {longName, "long"}})},
      {"more than the drive holds", bombZip},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_FALSE(row.archive.empty());
    EXPECT_FALSE(UnpackArchive(SaveBytes(row.archive), target_));
    EXPECT_EQ(FolderEntries(scratch_.path()), std::vector<std::string>{"archive.zip"});
  }
}

// An entry that does not come out as the archive claims fails the unpack; every file is then its old or its new
// self, and no partial file is left.
TEST_F(UnpackArchiveTest, AnEntryThatIsNotWholeLeavesNoTornOrPartialFile) {
  std::vector<ZipEntry> entries = {{"first.txt", "new first"}, {"Config/second.txt", std::string(3000, 'n')}};
  struct Row {
    const char* name;
    EntryLie lie;
  } rows[] = {
      {"checksum differs", {0x00010000, 0, 0}},
      {"claims a byte more than it holds", {0, 1, 0}},
      {"claims a byte less than it holds", {0, -1, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::RemoveTree(target_);
    ASSERT_TRUE(UnpackArchive(SaveArchive({{"first.txt", "old first"}, {"Config/second.txt", "old second"}}), target_));
    Bytes zip = MakeZip(entries);
    Lie(zip, "Config/second.txt", row.lie);

    EXPECT_FALSE(UnpackArchive(SaveBytes(zip), target_));
    EXPECT_EQ(Text(FileBytes(target_ + "\\first.txt")), "new first");
    EXPECT_EQ(Text(FileBytes(target_ + "\\Config\\second.txt")), "old second");
    EXPECT_EQ(FolderEntries(target_), (std::vector<std::string>{"Config", "first.txt"}));
    EXPECT_EQ(FolderEntries(target_ + "\\Config"), std::vector<std::string>{"second.txt"});
  }
}

// What an interrupted run left beside the files it was writing is gone after the next run; a person's file
// that merely looks alike stays.
TEST_F(UnpackArchiveTest, PartialFilesOfAnInterruptedRunAreSweptAway) {
  ASSERT_TRUE(UnpackArchive(SaveArchive({{"Config/main.ini", "old"}}), target_));
  testing::WriteFile(target_ + "\\Config\\main.ini.tvl-partial", "torn");
  testing::WriteFile(target_ + "\\Config\\gone.dll.tvl-partial", "of a file no longer carried");
  testing::WriteFile(target_ + "\\Config\\notes.tvl-partial.txt", "a person's");

  ASSERT_TRUE(UnpackArchive(SaveArchive({{"Config/main.ini", "new"}}), target_));
  EXPECT_EQ(Text(FileBytes(target_ + "\\Config\\main.ini")), "new");
  EXPECT_EQ(FolderEntries(target_ + "\\Config"), (std::vector<std::string>{"main.ini", "notes.tvl-partial.txt"}));
}

// A user whose name code page 936 cannot hold has such a temporary folder; the installer's copy of the archive is
// made and unpacked there all the same.
TEST(UnpackArchive, CopyInATemporaryFolderCodePage936CannotNameUnpacks) {
  testing::ScratchFolder scratch("temporary-file-wide");
  const std::u16string folder = Utf16FromCp936(scratch.path()) + u"\\Zo\u00EB \U0001F600";
  ASSERT_TRUE(::CreateDirectoryW(Wide(folder), nullptr));
  // Made first: the archive is built through a file in the temporary folder.
  const Bytes archive = testing::MakeZip({{"a.txt", "payload"}});
  ASSERT_FALSE(archive.empty());
  wchar_t saved[MAX_PATH + 1] = {};
  const DWORD savedLength = ::GetEnvironmentVariableW(L"TMP", saved, MAX_PATH + 1);
  ASSERT_TRUE(::SetEnvironmentVariableW(L"TMP", Wide(folder)));
  {
    TemporaryFile copy = TemporaryFile::Open("tvl", ".tmp", archive);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy.path().substr(0, folder.size() + 1), folder + u"\\");
    EXPECT_EQ(UnpackArchiveWithOutcome(copy.handle(), scratch / "target").result, UnpackResult::Unpacked);
    EXPECT_EQ(FileBytes(scratch / "target\\a.txt"), ToBytes("payload"));
  }
  ::SetEnvironmentVariableW(L"TMP", savedLength > 0 && savedLength <= MAX_PATH ? saved : nullptr);
  // The owner removed its file, so the folder can go.
  EXPECT_TRUE(::RemoveDirectoryW(Wide(folder)));
}

// The installer's copy of its archive is held without sharing and unpacked through that very handle: while it is
// unpacked nobody can open it by its name, to change it or to read it, and it is gone once its owner is.
TEST_F(UnpackArchiveTest, ArchiveHeldWithoutSharingIsUnpackedThroughItsHandleAndGoesWithIt) {
  const Bytes archive = MakeZip({{"TvlSoftMain.exe", "main"}, {"Config/main.ini", "[main]"}});
  ASSERT_FALSE(archive.empty());
  std::u16string path;
  {
    TemporaryFile copy = TemporaryFile::Open("tvl", ".tmp", archive);
    ASSERT_TRUE(copy);
    path = copy.path();
    DWORD secondOpenError = ERROR_SUCCESS;
    const UnpackOutcome outcome = UnpackArchiveWithOutcome(copy.handle(), target_, [&](const ArchiveListing&) {
      UniqueFile second(::CreateFileW(Wide(path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      secondOpenError = second ? ERROR_SUCCESS : ::GetLastError();
      return true;
    });
    EXPECT_EQ(outcome.result, UnpackResult::Unpacked);
    EXPECT_EQ(secondOpenError, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(Text(FileBytes(target_ + "\\Config\\main.ini")), "[main]");
    // By its name it cannot even be read.
    EXPECT_EQ(UnpackArchiveWithOutcome(path, scratch_ / "by-name").result, UnpackResult::NoArchive);
  }
  EXPECT_EQ(::GetFileAttributesW(Wide(path)), INVALID_FILE_ATTRIBUTES);
}

bool HasEntryFor(const std::optional<FolderDacl>& dacl, std::string_view who) {
  return dacl && std::any_of(dacl->allowed.begin(), dacl->allowed.end(),
                             [who](const AccessEntry& entry) { return entry.who == who; });
}

// Where DACLs are kept (Windows, and Wine builds that store them with the file) the whole DACL is compared. Upstream
// Wine keeps none: it turns the DACL a file is made with into Unix permission bits and reads back one made from
// those bits (SYSTEM, the owner, and Everyone when others may read). There the protected folder shows as one that
// Everyone has no entry in, beside a folder made without a DACL that has one; inheritance cannot be seen.
TEST_F(UnpackArchiveTest, AsAdministratorTheFirstFolderMadeIsProtectedAndExistingOnesKeepTheirPermissions) {
  if (!RunsAsAdministrator()) GTEST_SKIP() << "new folders are protected only for an administrator";
  constexpr std::uint8_t kPassedOn = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
  const std::vector<AccessEntry> kProtectedEntries = {{"S-1-5-32-544", FILE_ALL_ACCESS, kPassedOn},
                                                      {"S-1-5-18", FILE_ALL_ACCESS, kPassedOn},
                                                      {"S-1-5-32-545", FILE_GENERIC_READ | FILE_GENERIC_EXECUTE,
                                                       kPassedOn}};
  // A folder a person chose, with permissions of their own: everyone may change it.
  const std::string chosen = scratch_ / "chosen";
  ASSERT_TRUE(CreateFolderWithDacl(chosen, L"D:P(A;OICI;FA;;;WD)"));
  const std::optional<FolderDacl> chosenDacl = ReadDacl(chosen);
  ASSERT_TRUE(chosenDacl);
  const bool keepsDacls = chosenDacl == FolderDacl{true, {{"S-1-1-0", FILE_ALL_ACCESS, kPassedOn}}, 0};
  const std::string archive = SaveArchive({{"TvlSoftMain.exe", "main"}, {"Config/main.ini", "[main]"}});

  ASSERT_TRUE(UnpackArchive(archive, chosen));
  EXPECT_EQ(ReadDacl(chosen), chosenDacl) << "the chosen folder itself";

  // Two levels to make below it: the first is protected, the second takes what the first passes on.
  const std::string first = chosen + "\\tarvola";
  ASSERT_TRUE(UnpackArchive(archive, first + "\\deeper"));
  EXPECT_EQ(ReadDacl(chosen), chosenDacl) << "the chosen folder as a parent";
  EXPECT_EQ(Text(FileBytes(first + "\\deeper\\Config\\main.ini")), "[main]");
  if (keepsDacls) {
    EXPECT_EQ(ReadDacl(first), (FolderDacl{true, kProtectedEntries, 0}));
    std::vector<AccessEntry> inherited = kProtectedEntries;
    for (AccessEntry& entry : inherited) entry.flags |= INHERITED_ACE;
    EXPECT_EQ(ReadDacl(first + "\\deeper"), (FolderDacl{false, inherited, 0}));
  } else {
    const std::string plain = scratch_ / "plain";
    ASSERT_TRUE(::CreateDirectoryW(Wide(Utf16FromCp936(plain)), nullptr));
    ASSERT_TRUE(HasEntryFor(ReadDacl(plain), "S-1-1-0")) << "a folder made without a DACL lets everyone in";
    EXPECT_FALSE(HasEntryFor(ReadDacl(first), "S-1-1-0"));
  }
}

// What went into a folder that is a link would land wherever it leads. Refused before anything is judged or
// written, however the folder is written: with a trailing backslash the name would mean the link's target.
TEST_F(UnpackArchiveTest, AFolderThatIsALinkIsRefusedBeforeAnythingIsWritten) {
  const std::string elsewhere = scratch_ / "elsewhere";
  ASSERT_TRUE(::CreateDirectoryW(Wide(Utf16FromCp936(elsewhere)), nullptr));
  const std::string link = scratch_ / "linked";
  ASSERT_TRUE(testing::MakeFolderLink(link, elsewhere));
  const std::string archive = SaveArchive({{"TvlSoftMain.exe", "main"}});
  for (const std::string& folder : {link, link + "\\", link + "/"}) {
    SCOPED_TRACE(folder);
    bool toldBeforeWriting = false;
    const UnpackOutcome outcome = UnpackArchiveWithOutcome(archive, folder, [&](const ArchiveListing&) {
      toldBeforeWriting = true;
      return true;
    });
    EXPECT_EQ(outcome.result, UnpackResult::FolderIsLink);
    EXPECT_FALSE(toldBeforeWriting);
    EXPECT_TRUE(FolderEntries(elsewhere).empty());
  }
}

// A file written into a folder after the install (the report's markers, the tags' file) goes into the folder as
// it is then: a real one gets the file whole in place of an earlier one; one swapped for a link gets nothing, and
// nothing lands where the link leads.
TEST_F(UnpackArchiveTest, AFileReplacedInARealFolderNeverGoesThroughAFolderLink) {
  const std::string real = scratch_ / "real";
  ASSERT_TRUE(::CreateDirectoryW(Wide(Utf16FromCp936(real)), nullptr));
  testing::WriteFile(real + "\\TvlIs.ini", "earlier, longer contents");
  EXPECT_TRUE(ReplaceFileInRealFolder(WideString(Utf16FromCp936(real)), L"TvlIs.ini", AsBytes("new")));
  EXPECT_EQ(FileBytes(real + "\\TvlIs.ini"), ToBytes("new"));
  EXPECT_EQ(FolderEntries(real), std::vector<std::string>{"TvlIs.ini"});

  const std::string elsewhere = scratch_ / "elsewhere";
  ASSERT_TRUE(::CreateDirectoryW(Wide(Utf16FromCp936(elsewhere)), nullptr));
  const std::string link = scratch_ / "linked";
  ASSERT_TRUE(testing::MakeFolderLink(link, elsewhere));
  EXPECT_FALSE(ReplaceFileInRealFolder(WideString(Utf16FromCp936(link)), L"TvlIs.ini", AsBytes("new")));
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  EXPECT_TRUE(FolderEntries(elsewhere).empty());
}

}  // namespace
}  // namespace tvl
