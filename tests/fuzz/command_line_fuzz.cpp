// Any command line splits into words without fault: no word keeps a quote, the words quoted and joined again
// split back into the same words, and the start-up options read from the first word agree with a reading of the
// markers written here independently.

#include "installer/core/command_line.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return lowered;
}

// The options as the markers in the first argument ask for them: "/s" alone, or "[Command]" with "[s]", "[run]",
// "[runhide]" and "[boot]" anywhere and in any case, each of run and runhide only on top of the one before.
tvl::StartupOptions ExpectedOptions(std::string_view argument) {
  tvl::StartupOptions options;
  if (argument == "/s") {
    options.silent = true;
    return options;
  }
  const std::string lowered = Lowered(argument);
  auto has = [&lowered](std::string_view marker) { return lowered.find(marker) != std::string::npos; };
  if (!has("[command]")) return options;
  options.silent = has("[s]");
  options.runAfterInstall = options.silent && has("[run]");
  options.runHidden = options.runAfterInstall && has("[runhide]");
  options.autorunAtBoot = has("[boot]");
  return options;
}

bool Same(const tvl::StartupOptions& a, const tvl::StartupOptions& b) {
  return a.silent == b.silent && a.runAfterInstall == b.runAfterInstall && a.runHidden == b.runHidden &&
         a.autorunAtBoot == b.autorunAtBoot;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> words = tvl::CommandLineArguments(line);

  std::size_t total = 0;
  std::string joined = "program";
  for (const std::string& word : words) {
    if (word.find('"') != std::string::npos) std::abort();
    total += word.size();
    joined += " \"" + word + "\"";
  }
  if (total > size) std::abort();
  if (tvl::CommandLineArguments(joined) != words) std::abort();

  const std::string_view first = words.empty() ? std::string_view() : std::string_view(words.front());
  const tvl::StartupReading reading = tvl::ReadCommandLine(line);
  if (!Same(reading.options, ExpectedOptions(first))) std::abort();
  // The silent timer runs exactly for a silent start.
  if (reading.startSilentTimer != reading.options.silent) std::abort();

  // The same reading straight from the input as one argument, which may hold blanks and quotes.
  const tvl::StartupReading direct = tvl::ReadStartupOptions(line);
  if (!Same(direct.options, ExpectedOptions(line)) || direct.startSilentTimer != direct.options.silent) std::abort();
  return 0;
}
