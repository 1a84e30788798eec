#include "installer/core/command_line.h"

#include <algorithm>

namespace tvl {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool ContainsNoCase(std::string_view text, std::string_view marker) {
  auto same = [](char a, char b) { return FoldAscii(a) == FoldAscii(b); };
  return std::search(text.begin(), text.end(), marker.begin(), marker.end(), same) != text.end();
}

std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) break;
    std::string word;
    bool quoted = false;
    for (; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
      if (line[i] == '"') {
        quoted = !quoted;
      } else {
        word.push_back(line[i]);
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

}  // namespace

std::vector<std::string> CommandLineArguments(std::string_view commandLine) {
  std::vector<std::string> words = Words(commandLine);
  if (!words.empty()) words.erase(words.begin());
  return words;
}

StartupReading ReadStartupOptions(std::string_view firstArgument) {
  StartupReading reading;
  StartupOptions& options = reading.options;
  if (firstArgument == "/s") {
    options.silent = true;
    reading.startSilentTimer = true;
    return reading;
  }
  if (!ContainsNoCase(firstArgument, "[Command]")) return reading;
  // Each test looks at the whole argument; only the order of the tests matters, not that of the markers.
  if (ContainsNoCase(firstArgument, "[s]")) {
    options.silent = true;
    reading.startSilentTimer = true;
  }
  if (ContainsNoCase(firstArgument, "[run]") && options.silent) options.runAfterInstall = true;
  if (ContainsNoCase(firstArgument, "[runhide]") && options.runAfterInstall) options.runHidden = true;
  if (ContainsNoCase(firstArgument, "[boot]")) options.autorunAtBoot = true;
  return reading;
}

StartupReading ReadCommandLine(std::string_view commandLine) {
  std::vector<std::string> arguments = CommandLineArguments(commandLine);
  return ReadStartupOptions(arguments.empty() ? std::string_view() : std::string_view(arguments.front()));
}

}  // namespace tvl
