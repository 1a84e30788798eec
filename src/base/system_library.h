#pragma once
// Where the DLLs of an elevated program come from. Windows looks for a DLL that is not one of its known DLLs in
// the program's own folder first (often a download folder anyone could have saved a DLL into), so our programs
// import statically only known DLLs and take every other one from the system folder by full path: WinINet, GDI+
// and oleacc are bound at run time through LoadSystemLibrary. Windows only.

#include <windows.h>

namespace tvl {

// Narrows the folders searched for DLLs loaded by name, by us or by system DLLs later on, to the system folder
// (SetDefaultDllDirectories, where that Windows has it), and takes the current folder out of the search
// everywhere else. The first thing every program of ours does.
void RestrictDllSearch();

// `name` ("wininet.dll") loaded from the system folder by its full path; on a Windows that keeps the DLL in
// the side-by-side store only (GDI+ on XP), the store's copy found through an activation context and accepted
// only if it lies in the Windows folder. Null when neither has it: the program's folder is never searched.
HMODULE LoadSystemLibrary(const char* name);

// The side-by-side part of LoadSystemLibrary alone, as it runs where the system folder lacks the DLL: through the
// program's manifest resource 3, never by search. Null when the program has no such resource or the store lacks
// the DLL.
HMODULE LoadSideBySideLibrary(const char* name);

}  // namespace tvl
