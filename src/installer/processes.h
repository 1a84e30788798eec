#pragma once
// Other running programs, found by the file name of their executable (code-page-936, compared without case).

#include <string_view>

namespace tvl {

// True when a process of that executable name runs.
bool IsProcessRunning(std::string_view executableName);

// Ends the first process of that executable name with exit code 0 and waits a short while for it to be gone,
// so that its files can be replaced right after. Does nothing when none runs; never ends the installer itself.
void EndProcessByName(std::string_view executableName);

}  // namespace tvl
