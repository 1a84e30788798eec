#pragma once
// Reading the run mode from the installer's command line (code-page-936 text).

#include "installer/core/installer_types.h"

#include <string>
#include <string_view>
#include <vector>

namespace tvl {

// The words after the program path. Words are separated by blanks; double quotes may enclose blanks and are
// dropped; there is no escape character.
std::vector<std::string> CommandLineArguments(std::string_view commandLine);

struct StartupReading {
  StartupOptions options;
  bool startSilentTimer = false;  // "SilentTime" must be started with period 10.
};

// Reads the first argument only; an absent argument is the empty text and selects the wizard.
StartupReading ReadStartupOptions(std::string_view firstArgument);

// ReadStartupOptions on the first word after the program path of a whole command line.
StartupReading ReadCommandLine(std::string_view commandLine);

}  // namespace tvl
