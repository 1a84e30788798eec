#pragma once
// The switches deployment scripts pass besides the run mode: /D=<folder> and /LOG=<file>. The first argument is
// still read by the start-up rules alone (command_line.h); these are looked for in every argument.

#include <optional>
#include <string>
#include <string_view>

namespace tvl {

struct DeployArguments {
  std::optional<std::u16string> installDir;  // what followed /D=, as given
  std::optional<std::u16string> logPath;     // what followed /LOG=
};

// Reads /D= and /LOG= (either in any case) from a whole command line, program path included. /D= takes the rest
// of the line, blanks included, as scripts written for other installers pass it, up to a /LOG= switch that follows
// a blank; a value in double quotes ends at the closing quote. /LOG= takes one word, which may be quoted. A later
// switch of the same name replaces an earlier one.
DeployArguments ReadDeployArguments(std::u16string_view commandLine);

enum class FolderVerdict {
  Accepted,
  Empty,
  NotAbsolute,    // neither "X:\..." nor "\\server\share\..."
  DriveRoot,      // "X:\", "X:" or a share's root
  RelativeStep,   // a "." or ".." step, or a name of dots and blanks only, which Windows would resolve away
  NotInCodePage,  // a character the installer's code page cannot hold
};

struct FolderChoice {
  FolderVerdict verdict = FolderVerdict::Empty;
  std::string folder;  // code-page-936, backslashes, no trailing backslash (a root keeps its own)
};

// Judges a folder given with /D=. Forward slashes count as backslashes.
FolderChoice ReadInstallFolderArgument(std::u16string_view given);

// A few words for the run log on why a folder was refused.
std::string_view FolderVerdictText(FolderVerdict verdict);

}  // namespace tvl
