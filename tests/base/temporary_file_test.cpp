#include "base/temporary_file.h"

#include "base/wide_text.h"

#include <gtest/gtest.h>

#include <string>

#include <windows.h>

namespace tvl {
namespace {

bool Exists(const std::u16string& path) { return ::GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES; }

// The file's content as another reader sees it by its name; empty optional when it cannot be opened.
std::optional<std::string> ReadByPath(const std::u16string& path) {
  UniqueFile file(::CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  char buffer[256];
  DWORD read = 0;
  if (!::ReadFile(file.get(), buffer, sizeof(buffer), &read, nullptr)) return std::nullopt;
  return std::string(buffer, read);
}

std::u16string NameOf(const std::u16string& path) { return path.substr(path.rfind(u'\\') + 1); }
std::u16string FolderOf(const std::u16string& path) { return path.substr(0, path.rfind(u'\\') + 1); }

// TMP points at a folder of the test's own, under a name code page 936 cannot hold, while it lives.
class OwnTemporaryFolder {
 public:
  OwnTemporaryFolder() : saved_(MAX_PATH + 1, u'\0') {
    const DWORD length = ::GetEnvironmentVariableW(L"TMP", Wide(saved_), MAX_PATH + 1);
    hadSaved_ = length > 0 && length <= MAX_PATH;
    saved_.resize(hadSaved_ ? length : 0);
    const std::string process = std::to_string(::GetCurrentProcessId());
    folder_ = TemporaryFolder() + u"tvl-temporary-Zo\u00EB \U0001F600-" + std::u16string(process.begin(), process.end());
    made_ = ::CreateDirectoryW(Wide(folder_), nullptr) && ::SetEnvironmentVariableW(L"TMP", Wide(folder_));
  }
  ~OwnTemporaryFolder() {
    ::SetEnvironmentVariableW(L"TMP", hadSaved_ ? Wide(saved_) : nullptr);
    ::RemoveDirectoryW(Wide(folder_));
  }
  explicit operator bool() const { return made_; }
  const std::u16string& folder() const { return folder_; }
  // True once nothing is left inside: the folder can then be removed.
  bool isEmpty() const {
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW(Wide(folder_ + u"\\*"), &found);
    if (search == INVALID_HANDLE_VALUE) return true;
    bool empty = true;
    do {
      const std::u16string name = FromWide(found.cFileName);
      if (name != u"." && name != u"..") empty = false;
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return empty;
  }

 private:
  std::u16string saved_;
  bool hadSaved_ = false;
  std::u16string folder_;
  bool made_ = false;
};

TEST(TemporaryFile, FolderFollowsTmpWhateverItsName) {
  OwnTemporaryFolder own;
  ASSERT_TRUE(own);
  EXPECT_EQ(TemporaryFolder(), own.folder() + u"\\");
}

TEST(TemporaryFile, WrittenFilesHaveOwnNamesAreReadableByPathAndGoWithTheirOwner) {
  OwnTemporaryFolder own;
  ASSERT_TRUE(own);
  std::u16string firstPath;
  std::u16string secondPath;
  {
    TemporaryFile first = TemporaryFile::Write("tvl", ".tmp", AsBytes("first"));
    TemporaryFile second = TemporaryFile::Write("tvl", ".tmp", AsBytes("second"));
    ASSERT_TRUE(first && second);
    firstPath = first.path();
    secondPath = second.path();
    EXPECT_NE(firstPath, secondPath);
    EXPECT_EQ(FolderOf(firstPath), own.folder() + u"\\");
    EXPECT_TRUE(NameOf(firstPath).starts_with(u"tvl-") && NameOf(firstPath).ends_with(u".tmp"));
    // Closed again: another reader opens it by its name.
    EXPECT_EQ(first.handle(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadByPath(firstPath), "first");
    EXPECT_EQ(ReadByPath(secondPath), "second");

    TemporaryFile moved = std::move(first);
    EXPECT_FALSE(first);
    EXPECT_EQ(moved.path(), firstPath);
    EXPECT_TRUE(Exists(firstPath));
  }
  EXPECT_FALSE(Exists(firstPath));
  EXPECT_FALSE(Exists(secondPath));
  EXPECT_TRUE(own.isEmpty());
}

TEST(TemporaryFile, OpenFileIsSharedWithNobodyReadsBackAndGoesWithItsHandle) {
  OwnTemporaryFolder own;
  ASSERT_TRUE(own);
  std::u16string path;
  {
    TemporaryFile output = TemporaryFile::Open("systeminfo", ".txt");
    ASSERT_TRUE(output);
    path = output.path();
    EXPECT_EQ(FolderOf(path), own.folder() + u"\\");
    EXPECT_TRUE(NameOf(path).starts_with(u"systeminfo-") && NameOf(path).ends_with(u".txt"));
    ASSERT_NE(output.handle(), INVALID_HANDLE_VALUE);

    const std::string text = "OS Name: Windows";
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(output.handle(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
    // Read from the start whatever was written, and never more than asked for.
    EXPECT_EQ(output.readAll(1000), ToBytes(text));
    EXPECT_EQ(output.readAll(7), ToBytes("OS Name"));
    EXPECT_EQ(output.readAll(0), Bytes());

    EXPECT_FALSE(ReadByPath(path));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

    // A moved owner keeps the handle, so the file lives on.
    TemporaryFile moved = std::move(output);
    EXPECT_FALSE(output);
    EXPECT_FALSE(output.readAll(10));
    EXPECT_EQ(moved.readAll(1000), ToBytes(text));
  }
  EXPECT_FALSE(Exists(path));
  EXPECT_TRUE(own.isEmpty());
}

TEST(TemporaryFile, AnOwnerAssignedAnotherFileRemovesItsOwnFirst) {
  OwnTemporaryFolder own;
  ASSERT_TRUE(own);
  TemporaryFile kept = TemporaryFile::Write("tvl", ".tmp", AsBytes("kept"));
  TemporaryFile replaced = TemporaryFile::Write("tvl", ".tmp", AsBytes("replaced"));
  ASSERT_TRUE(kept && replaced);
  const std::u16string keptPath = kept.path();
  const std::u16string replacedPath = replaced.path();
  replaced = std::move(kept);
  EXPECT_FALSE(Exists(replacedPath));
  EXPECT_EQ(replaced.path(), keptPath);
  EXPECT_EQ(ReadByPath(keptPath), "kept");
}

}  // namespace
}  // namespace tvl
