#include "installer/job/processes.h"

#include "base/codepage.h"
#include "lingering_process.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace tvl {
namespace {

TEST(Processes, FindsAndEndsAProgramByItsFileNameWithoutRegardToCase) {
  testing::ScratchFolder scratch("tvl-processes-test");
  testing::LingeringProcess first(scratch / "TvlSoftMain.exe");
  ASSERT_TRUE(first.started());

  EXPECT_TRUE(IsProcessRunning("tvlsoftmain.EXE", scratch.path()));
  EXPECT_FALSE(IsProcessRunning("TvlSoftMain", scratch.path()));
  EXPECT_FALSE(IsProcessRunning("TvlUninstall.exe", scratch.path()));

  EndProcessByName("TVLSOFTMAIN.exe", scratch.path());
  EXPECT_TRUE(first.endedWithin(0)) << "ended before EndProcessByName returns";
  EXPECT_EQ(first.exitCode(), 0u);
  EXPECT_FALSE(IsProcessRunning("TvlSoftMain.exe", scratch.path()));
}

// Case is ignored beyond ASCII too: Greek capital and small delta (A6A4 and A6C4 in code page 936).
TEST(Processes, IgnoresCaseOfLettersBeyondAscii) {
  testing::ScratchFolder scratch("tvl-processes-test-greek");
  testing::LingeringProcess program(scratch / "Tvl\xA6\xA4.exe");
  ASSERT_TRUE(program.started());

  EXPECT_TRUE(IsProcessRunning("tvl\xA6\xC4.exe", scratch.path()));
  EXPECT_FALSE(IsProcessRunning("tvl\xA6\xC5.exe", scratch.path()));
  EndProcessByName("TVL\xA6\xC4.EXE", scratch.path());
  EXPECT_TRUE(program.endedWithin(0));
}

TEST(Processes, EndsOneProcessAtATime) {
  testing::ScratchFolder scratch("tvl-processes-test-two");
  ::CreateDirectoryW(reinterpret_cast<const wchar_t*>(Utf16FromCp936(scratch / "b").c_str()), nullptr);
  testing::LingeringProcess first(scratch / "TvlUninstall.exe");
  testing::LingeringProcess second(scratch / "b\\TvlUninstall.exe");
  ASSERT_TRUE(first.started() && second.started());

  // A subfolder lies in the folder too.
  EndProcessByName("TvlUninstall.exe", scratch.path());
  EXPECT_NE(first.endedWithin(0), second.endedWithin(0)) << "exactly one of the two has ended";
  EXPECT_TRUE(IsProcessRunning("TvlUninstall.exe", scratch.path()));
  EndProcessByName("TvlUninstall.exe", scratch.path());
  EXPECT_TRUE(first.endedWithin(0) && second.endedWithin(0));
}

// A program of the same name running from another folder is somebody else's and is left alone, whichever way the
// folder is written; so is one in a folder whose name only begins like it.
TEST(Processes, EndsOnlyAProgramWhoseImageLiesInTheFolder) {
  testing::ScratchFolder scratch("tvl-processes-test-folder");
  for (const char* folder : {"tarvola", "tarvola2", "other"}) {
    ::CreateDirectoryW(reinterpret_cast<const wchar_t*>(Utf16FromCp936(scratch / folder).c_str()), nullptr);
  }
  testing::LingeringProcess elsewhere(scratch / "other\\TvlSoftMain.exe");
  testing::LingeringProcess alike(scratch / "tarvola2\\TvlSoftMain.exe");
  testing::LingeringProcess inside(scratch / "tarvola\\TvlSoftMain.exe");
  ASSERT_TRUE(elsewhere.started() && alike.started() && inside.started());

  EXPECT_FALSE(IsProcessRunning("TvlSoftMain.exe", scratch / "tarv"));
  EXPECT_FALSE(IsProcessRunning("TvlSoftMain.exe", scratch / "absent"));
  for (const std::string& folder : {scratch / "TARVOLA", scratch / "tarvola\\", scratch / "tarvola/"}) {
    SCOPED_TRACE(folder);
    EXPECT_TRUE(IsProcessRunning("TvlSoftMain.exe", folder));
  }

  EndProcessByName("TvlSoftMain.exe", scratch / "TARVOLA");
  EXPECT_TRUE(inside.endedWithin(0));
  EXPECT_FALSE(IsProcessRunning("TvlSoftMain.exe", scratch / "tarvola"));
  // Once none runs there, the others are still not the folder's.
  EndProcessByName("TvlSoftMain.exe", scratch / "tarvola");
  EXPECT_FALSE(elsewhere.endedWithin(0));
  EXPECT_FALSE(alike.endedWithin(0));
}

}  // namespace
}  // namespace tvl
