#pragma once
// Folders that only administrators can change, for what an elevated program later trusts or runs: a new
// install folder, the uninstaller's own temporary folder. Windows only.

#include <cstddef>
#include <functional>
#include <string>

namespace tvl {

// Whether this process has administrator rights (runs elevated where UAC is on).
bool RunsAsAdministrator();

// Creates folder (its parent must exist) with a protected DACL: full control for Administrators and SYSTEM,
// read and execute for Users, inherited by all that is made inside; nothing inherited from the parent. False
// when something of that name exists already (a reserved name is never taken over) or it cannot be made;
// GetLastError says why.
bool CreateProtectedFolder(const std::wstring& folder);

// Whether path itself is a reparse point: a junction, a symbolic link or a mounted volume.
bool IsReparsePoint(const std::wstring& path);

// What ProtectExistingTree did: objects given the protected owner and DACL, links and second names of files
// left as they are, objects that could not be opened or changed.
struct TreeProtection {
  std::size_t reset = 0;
  std::size_t left = 0;
  std::size_t failed = 0;
};

// Gives folder and each object below it Administrators as owner and the protected DACL a created folder gets,
// object by object on a handle opened without following a link and checked on that handle: a link is left as
// it is and not entered (a name-based call would change what it leads to), and so is a file with a second name
// (its security is the other file's too). A file for which writtenAnew says yes (given its path relative to
// folder) is left too: it is about to be replaced by a new file, which takes the protected list from its folder.
TreeProtection ProtectExistingTree(const std::wstring& folder,
                                   const std::function<bool(const std::wstring&)>& writtenAnew);

}  // namespace tvl
