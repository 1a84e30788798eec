#include "installer/core/command_line.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

TEST(CommandLine, SplitsWordsAfterTheProgramPath) {
  using Words = std::vector<std::string>;
  struct Row {
    const char* name;
    std::string_view line;
    Words expected;
  } rows[] = {
      {"program only", "TvlInstall.exe", {}},
      {"empty line", "", {}},
      {"quoted program path with blanks", "\"C:\\Program Files\\TvlInstall.exe\" /s", {"/s"}},
      {"runs of blanks and tabs", "prog  \t a   b\t", {"a", "b"}},
      {"quoted word keeps blanks, loses quotes", "prog \"a b\" c", {"a b", "c"}},
      {"quotes inside a word", "prog [Command]\"[s] x\"[run]", {"[Command][s] x[run]"}},
      {"backslash escapes nothing", "prog a\\\"b c\" d", {"a\\b c", "d"}},
      {"empty quoted word", "prog \"\" x", {"", "x"}},
      {"unclosed quote runs to the end", "prog \"a b", {"a b"}},
      {"double-byte text passes through", "prog \xD6\xD0\xCE\xC4 x", {"\xD6\xD0\xCE\xC4", "x"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CommandLineArguments(row.line), row.expected);
  }
}

TEST(CommandLine, FirstArgumentSelectsTheRunMode) {
  struct Row {
    std::string_view argument;
    bool silent, runAfterInstall, runHidden, autorunAtBoot;
  } rows[] = {
      {"", false, false, false, false},
      {"/s", true, false, false, false},
      {"/S", false, false, false, false},
      {"/s ", false, false, false, false},
      {"-s", false, false, false, false},
      {"[s]", false, false, false, false},
      {"[s][run][boot]", false, false, false, false},
      {"[Command]", false, false, false, false},
      {"[Command][s]", true, false, false, false},
      {"[command][S]", true, false, false, false},
      {"[COMMAND][RUN][S]", true, true, false, false},
      {"[Command][run]", false, false, false, false},
      {"[Command][s][run]", true, true, false, false},
      {"[Command][run][s]", true, true, false, false},
      {"[Command][s][run][runhide]", true, true, true, false},
      {"[Command][s][runhide]", true, false, false, false},
      {"[Command][runhide][s]", true, false, false, false},
      {"[Command][boot]", false, false, false, true},
      {"[Command][s][run][runhide][boot]", true, true, true, true},
      {"xx[boot]yy[Command]zz[s]", true, false, false, true},
      {"[Command ][s]", false, false, false, false},
      {"[Command][ s]", false, false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.argument));
    StartupReading reading = ReadStartupOptions(row.argument);
    EXPECT_EQ(reading.options.silent, row.silent);
    EXPECT_EQ(reading.options.runAfterInstall, row.runAfterInstall);
    EXPECT_EQ(reading.options.runHidden, row.runHidden);
    EXPECT_EQ(reading.options.autorunAtBoot, row.autorunAtBoot);
    EXPECT_EQ(reading.startSilentTimer, row.silent);
  }
}

TEST(CommandLine, OnlyTheFirstArgumentCounts) {
  struct Row {
    std::string_view line;
    bool silent;
  } rows[] = {
      {"TvlInstall.exe /s", true},
      {"TvlInstall.exe \"/s\"", true},
      {"TvlInstall.exe x /s", false},
      {"TvlInstall.exe \"\" /s", false},
      {"TvlInstall.exe [Command] [s]", false},
      {"TvlInstall.exe \"[Command] [s]\"", true},
      {"\"C:\\a b\\TvlInstall.exe\" [Command][s][run]", true},
      {"/s", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.line));
    EXPECT_EQ(ReadCommandLine(row.line).options.silent, row.silent);
  }
}

}  // namespace
}  // namespace tvl
