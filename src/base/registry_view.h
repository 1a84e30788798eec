#pragma once
// The 32-bit registry view that the installer and the product use whatever their own build. Windows only.

#include <windows.h>

namespace tvl {

// KEY_WOW64_32KEY where WOW64 exists (a 64-bit process, or a 32-bit one that IsWow64Process says runs under
// WOW64), 0 elsewhere: a 32-bit Windows has one view only, and Windows 2000 refuses the flag.
REGSAM Registry32BitView();

// Deletes a key that has no subkeys from the 32-bit view: RegDeleteKeyExW where Windows has it. Where it does
// not (before Vista, except in the x64 editions' own DLLs), the caller is a 32-bit process, and RegDeleteKeyW
// works in that process's own view, which is the 32-bit one.
LONG DeleteRegistryKeyIn32BitView(HKEY root, const wchar_t* subKey);

}  // namespace tvl
