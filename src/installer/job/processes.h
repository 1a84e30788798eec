#pragma once
// Other running programs of ours, found by the file name of their executable (code-page-936, compared without
// case) and by the folder their image lies in, so that a program of the same name elsewhere is never touched.

#include <string_view>

namespace tvl {

// True when a process of that executable name runs from an image inside folder (a full path) or one of its
// subfolders.
bool IsProcessRunning(std::string_view executableName, std::string_view folder);

// Ends the first process of that executable name whose image lies inside folder, with exit code 0, and waits a
// short while for it to be gone, so that its files can be replaced right after. Does nothing when none runs
// there; never ends the installer itself.
void EndProcessByName(std::string_view executableName, std::string_view folder);

}  // namespace tvl
