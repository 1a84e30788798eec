#include "installer/core/deploy_arguments.h"

#include "installer/core/command_line.h"

#include "base/codepage.h"
#include "base/utf8.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

std::string Shown(const std::optional<std::u16string>& value) {
  if (!value) return "none";
  std::string shown = "[";
  shown += Utf8FromUtf16(*value);
  shown += "]";
  return shown;
}

TEST(DeployArguments, FolderAndLogSwitches) {
  struct Row {
    const char* name;
    std::u16string_view line;
    const char* folder;
    const char* log;
  } rows[] = {
      {"neither", u"TvlInstall.exe /s", "none", "none"},
      {"folder takes the rest of the line, blanks included", u"prog /s /D=D:\\my apps\\tarvola  ",
       "[D:\\my apps\\tarvola]", "none"},
      {"an unquoted folder ends before a log switch", u"prog /s /D=D:\\a b  /LOG=x", "[D:\\a b]", "[x]"},
      {"... also a quoted one", u"prog /s /D=D:\\a b \"/LOG=C:\\l g\"", "[D:\\a b]", "[C:\\l g]"},
      {"other switches are part of the folder", u"prog /s /D=D:\\a /S /X=y", "[D:\\a /S /X=y]", "none"},
      {"a log switch without a blank before it is not one", u"prog /s /D=D:\\a/LOG=x", "[D:\\a/LOG=x]", "none"},
      {"log before the folder", u"prog /s /LOG=C:\\t\\run.log /D=D:\\a", "[D:\\a]", "[C:\\t\\run.log]"},
      {"quoted folder, read on after it", u"prog /s /D=\"D:\\a b\" /LOG=\"C:\\my logs\\r.log\"", "[D:\\a b]",
       "[C:\\my logs\\r.log]"},
      {"switch and folder quoted together", u"prog /s \"/D=D:\\a b\" /LOG=l", "[D:\\a b]", "[l]"},
      {"unclosed quote runs to the end", u"prog /s /D=\"D:\\a b", "[D:\\a b]", "none"},
      {"any case", u"prog /s /d=D:\\x /log=l.txt", "[D:\\x]", "[l.txt]"},
      {"empty values are present", u"prog /s /LOG= /D=", "[]", "[]"},
      {"a later log replaces an earlier one", u"prog /s /LOG=a /LOG=b", "none", "[b]"},
      {"also as the first argument", u"prog /D=D:\\x", "[D:\\x]", "none"},
      {"not in the program path", u"/D=C:\\x\\TvlInstall.exe /s", "none", "none"},
      {"quoted program path with the switch inside", u"\"C:\\a /D=b\\TvlInstall.exe\" /s", "none", "none"},
      {"a word merely containing the switch", u"prog x/D=D:\\a y/LOG=z", "none", "none"},
      {"markers first, then both", u"prog [Command][s][run] /LOG=l /D=D:\\t", "[D:\\t]", "[l]"},
      {"non-ASCII folder", u"prog /s /D=D:\\软件 助手", "[D:\\软件 助手]", "none"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DeployArguments read = ReadDeployArguments(row.line);
    EXPECT_EQ(Shown(read.installDir), row.folder);
    EXPECT_EQ(Shown(read.logPath), row.log);
  }
}

// The switches never change how the first argument selects the run mode, whatever follows it.
TEST(DeployArguments, FirstArgumentStillDecidesAlone) {
  struct Row {
    std::u16string_view line;
    bool silent, runAfterInstall, runHidden;
  } rows[] = {
      {u"prog /s /D=D:\\[Command][s][run] /LOG=x", true, false, false},
      {u"prog /D=D:\\a /s", false, false, false},
      // A first argument is read by the start-up rules whatever else it is.
      {u"prog /LOG=[Command][s].log /s", true, false, false},
      {u"prog x /s /D=D:\\a", false, false, false},
      {u"prog [Command][s][run][runhide] /D=D:\\a b /LOG=l", true, true, true},
      {u"prog [command][S] /LOG=\"C:\\l g\" /D=\"D:\\a\"", true, false, false},
      {u"prog [Command][run] /D=D:\\[s]", false, false, false},
  };
  for (const Row& row : rows) {
    const std::string line = Cp936FromUtf16(row.line);
    SCOPED_TRACE(line);
    StartupReading reading = ReadCommandLine(line);
    EXPECT_EQ(reading.options.silent, row.silent);
    EXPECT_EQ(reading.options.runAfterInstall, row.runAfterInstall);
    EXPECT_EQ(reading.options.runHidden, row.runHidden);
    DeployArguments read = ReadDeployArguments(row.line);
    EXPECT_TRUE(read.installDir || read.logPath);
  }
}

TEST(DeployArguments, FolderVerdicts) {
  struct Row {
    std::u16string_view given;
    FolderVerdict verdict;
    std::u16string_view folder;
  } rows[] = {
      {u"D:\\apps\\tarvola", FolderVerdict::Accepted, u"D:\\apps\\tarvola"},
      {u"D:\\apps\\tarvola\\\\", FolderVerdict::Accepted, u"D:\\apps\\tarvola"},
      {u"d:/apps/tarvola/", FolderVerdict::Accepted, u"d:\\apps\\tarvola"},
      {u"D:\\软件", FolderVerdict::Accepted, u"D:\\软件"},
      {u"\\\\server\\share\\tarvola", FolderVerdict::Accepted, u"\\\\server\\share\\tarvola"},
      {u"D:\\", FolderVerdict::DriveRoot, u"D:\\"},
      {u"D:", FolderVerdict::DriveRoot, u"D:\\"},
      {u"D:\\\\", FolderVerdict::DriveRoot, u"D:\\"},
      {u"D:/", FolderVerdict::DriveRoot, u"D:\\"},
      {u"\\\\server\\share\\", FolderVerdict::DriveRoot, u"\\\\server\\share"},
      {u"", FolderVerdict::Empty, u""},
      {u"tarvola", FolderVerdict::NotAbsolute, u""},
      {u"D:tarvola", FolderVerdict::NotAbsolute, u""},
      {u"\\tarvola", FolderVerdict::NotAbsolute, u""},
      {u"\\\\server", FolderVerdict::NotAbsolute, u""},
      {u"\\\\\\share\\x", FolderVerdict::NotAbsolute, u""},
      {u"1:\\x", FolderVerdict::NotAbsolute, u""},
      {u"D:\\caf\u00e9\u0e01", FolderVerdict::NotInCodePage, u""},
      // Steps that Windows resolves away, up to the root itself.
      {u"D:\\..", FolderVerdict::RelativeStep, u""},
      {u"D:\\apps\\..", FolderVerdict::RelativeStep, u""},
      {u"D:\\.\\apps", FolderVerdict::RelativeStep, u""},
      {u"D:\\...", FolderVerdict::RelativeStep, u""},
      {u"D:\\apps\\ . ", FolderVerdict::RelativeStep, u""},
      {u"\\\\server\\share\\..", FolderVerdict::RelativeStep, u""},
      {u"D:\\.apps\\a..b", FolderVerdict::Accepted, u"D:\\.apps\\a..b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Utf8FromUtf16(row.given));
    FolderChoice choice = ReadInstallFolderArgument(row.given);
    EXPECT_EQ(choice.verdict, row.verdict);
    EXPECT_EQ(choice.folder, Cp936FromUtf16(row.folder));
  }
}

}  // namespace
}  // namespace tvl
