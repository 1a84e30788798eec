#include "installer/processes.h"

#include "base/codepage.h"
#include "lingering_process.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

TEST(Processes, FindsAndEndsAProgramByItsFileNameWithoutRegardToCase) {
  testing::ScratchFolder scratch("tvl-processes-test");
  testing::LingeringProcess first(scratch / "TvlSoftMain.exe");
  ASSERT_TRUE(first.started());

  EXPECT_TRUE(IsProcessRunning("tvlsoftmain.EXE"));
  EXPECT_FALSE(IsProcessRunning("TvlSoftMain"));
  EXPECT_FALSE(IsProcessRunning("TvlUninstall.exe"));

  EndProcessByName("TVLSOFTMAIN.exe");
  EXPECT_TRUE(first.endedWithin(0)) << "ended before EndProcessByName returns";
  EXPECT_EQ(first.exitCode(), 0u);
  EXPECT_FALSE(IsProcessRunning("TvlSoftMain.exe"));
}

// Case is ignored beyond ASCII too: Greek capital and small delta (A6A4 and A6C4 in code page 936).
TEST(Processes, IgnoresCaseOfLettersBeyondAscii) {
  testing::ScratchFolder scratch("tvl-processes-test-greek");
  testing::LingeringProcess program(scratch / "Tvl\xA6\xA4.exe");
  ASSERT_TRUE(program.started());

  EXPECT_TRUE(IsProcessRunning("tvl\xA6\xC4.exe"));
  EXPECT_FALSE(IsProcessRunning("tvl\xA6\xC5.exe"));
  EndProcessByName("TVL\xA6\xC4.EXE");
  EXPECT_TRUE(program.endedWithin(0));
}

TEST(Processes, EndsOneProcessAtATime) {
  testing::ScratchFolder scratch("tvl-processes-test-two");
  ::CreateDirectoryW(reinterpret_cast<const wchar_t*>(Utf16FromCp936(scratch / "b").c_str()), nullptr);
  testing::LingeringProcess first(scratch / "TvlUninstall.exe");
  testing::LingeringProcess second(scratch / "b\\TvlUninstall.exe");
  ASSERT_TRUE(first.started() && second.started());

  EndProcessByName("TvlUninstall.exe");
  EXPECT_NE(first.endedWithin(0), second.endedWithin(0)) << "exactly one of the two has ended";
  EXPECT_TRUE(IsProcessRunning("TvlUninstall.exe"));
  EndProcessByName("TvlUninstall.exe");
  EXPECT_TRUE(first.endedWithin(0) && second.endedWithin(0));
}

}  // namespace
}  // namespace tvl
