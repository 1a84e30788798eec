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
