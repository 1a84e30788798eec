#pragma once
// Folders that only administrators can change, for what an elevated program later trusts or runs: a new
// install folder, the uninstaller's own temporary folder. Windows only.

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

}  // namespace tvl
