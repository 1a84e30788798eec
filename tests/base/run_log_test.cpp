#include "base/run_log.h"

#include "base/kernel_handles.h"
#include "base/wide_text.h"

#include <gtest/gtest.h>

#include <string>

#include <windows.h>

namespace tvl {
namespace {

class RunLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    ASSERT_NE(::GetTempPathW(MAX_PATH, temp), 0u);
    folder_ = reinterpret_cast<const char16_t*>(temp);
    // One folder per test: the log a test opened stays open, and so in place, for the rest of the process.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ += u"tvl-run-log-" +
               std::u16string(reinterpret_cast<const char16_t*>(std::to_wstring(::GetCurrentProcessId()).c_str())) +
               u"-" + std::u16string(test.begin(), test.end());
    ASSERT_TRUE(::CreateDirectoryW(Wide(folder_), nullptr));
  }
  void TearDown() override {
    for (const char16_t* name : {u"\\run.log", u"\\other.txt", u"\\second-name.log"}) {
      ::DeleteFileW(Wide(folder_ + name));
    }
    ::RemoveDirectoryW(Wide(folder_ + u"\\folder.log"));
    ::RemoveDirectoryW(Wide(folder_));
  }

  // Read the way a person tails the log while the run goes on.
  std::string Contents(const std::u16string& path) {
    UniqueFile file(::CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    if (!file) return "<missing>";
    std::string text(64 * 1024, '\0');
    DWORD read = 0;
    ::ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
    text.resize(read);
    return text;
  }

  void Write(const std::u16string& path, const std::string& text) {
    UniqueFile file(::CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file);
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
  }

  std::u16string folder_;
};

TEST_F(RunLogTest, EmptiesAnEarlierLogAndWritesEachLineAtOnce) {
  const std::u16string path = folder_ + u"\\run.log";
  Write(path, std::string(5000, 'x'));
  ASSERT_EQ(OpenRunLog(path).opening, RunLogOpening::Opened);
  EXPECT_EQ(Contents(path), "");
  LogLine("first \xE5\xA1\x94");
  // In the file before the next line is made: a run killed now leaves it.
  std::string after = Contents(path);
  EXPECT_NE(after.find("] first \xE5\xA1\x94\r\n"), std::string::npos) << after;
  EXPECT_EQ(after.front(), '[');
  LogLine("second");
  after = Contents(path);
  EXPECT_NE(after.find("first"), std::string::npos);
  EXPECT_EQ(after.substr(after.size() - 8), "second\r\n");
}

TEST_F(RunLogTest, LeavesWhatIsNotAPlainFileOfItsOwnAlone) {
  const std::u16string other = folder_ + u"\\other.txt";
  Write(other, "keep me");
  const std::u16string secondName = folder_ + u"\\second-name.log";
  ASSERT_TRUE(::CreateHardLinkW(Wide(secondName), Wide(other), nullptr));
  const std::u16string folder = folder_ + u"\\folder.log";
  ASSERT_TRUE(::CreateDirectoryW(Wide(folder), nullptr));
  struct Row {
    const char* name;
    std::u16string path;
  } rows[] = {
      {"a second name of another file", secondName},
      {"a folder", folder},
      {"a device", u"NUL"},
      {"a device in a folder's name", folder_ + u"\\CON"},
      {"empty", u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NE(OpenRunLog(row.path).opening, RunLogOpening::Opened);
  }
  EXPECT_EQ(Contents(other), "keep me");
  EXPECT_EQ(Contents(secondName), "keep me");
}

TEST_F(RunLogTest, ASystemRefusalCarriesItsCode) {
  RunLogResult result = OpenRunLog(folder_ + u"\\missing-folder\\run.log");
  EXPECT_EQ(result.opening, RunLogOpening::CannotCreate);
  EXPECT_EQ(result.systemError, static_cast<std::uint32_t>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
}  // namespace tvl
