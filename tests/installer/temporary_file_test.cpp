#include "base/temporary_file.h"

#include "base/codepage.h"
#include "base/wide_text.h"
#include "installer/unpack_archive.h"
#include "scratch_folder.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace tvl {
namespace {

TEST(TemporaryFile, EachGetsItsOwnFileInTheTemporaryFolderRemovedWithTheOwner) {
  std::string firstPath;
  std::string secondPath;
  {
    TemporaryFile first = TemporaryFile::Create(AsBytes("first"));
    TemporaryFile second = TemporaryFile::Create(AsBytes("second"));
    ASSERT_TRUE(first && second);
    firstPath = Cp936FromUtf16(first.path());
    secondPath = Cp936FromUtf16(second.path());
    EXPECT_NE(firstPath, secondPath);
    EXPECT_EQ(firstPath.substr(0, firstPath.rfind('\\')), testing::TemporaryFolderPath());
    EXPECT_EQ(testing::FileBytes(firstPath), ToBytes("first"));
    EXPECT_EQ(testing::FileBytes(secondPath), ToBytes("second"));

    TemporaryFile moved = std::move(first);
    EXPECT_FALSE(first);
    EXPECT_EQ(Cp936FromUtf16(moved.path()), firstPath);
  }
  EXPECT_FALSE(testing::FileExists(firstPath));
  EXPECT_FALSE(testing::FileExists(secondPath));
}

// A user whose name code page 936 cannot hold has such a temporary folder; the archive copy is made and unpacked
// there all the same, by its UTF-16 name.
TEST(TemporaryFile, ArchiveCopyUnpacksFromAFolderCodePage936CannotName) {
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
    TemporaryFile copy = TemporaryFile::Create(archive);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy.path().substr(0, folder.size() + 1), folder + u"\\");
    EXPECT_TRUE(UnpackArchive(copy.path(), scratch / "target"));
    EXPECT_EQ(testing::FileBytes(scratch / "target\\a.txt"), ToBytes("payload"));
  }
  ::SetEnvironmentVariableW(L"TMP", savedLength > 0 && savedLength <= MAX_PATH ? saved : nullptr);
  // The owner removed its file, so the folder can go.
  EXPECT_TRUE(::RemoveDirectoryW(Wide(folder)));
}

}  // namespace
}  // namespace tvl
