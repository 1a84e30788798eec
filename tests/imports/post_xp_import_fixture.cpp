// Never run: a program that breaks each rule check_imports.py enforces (a DLL that is not part of Windows, a
// system DLL that Windows would look for beside the program first, a function newer than Windows XP, a header
// asking for Vista), so the check is seen to fail where it must.

#include <windows.h>
#include <wininet.h>
#include <zlib.h>

// The XP-floor headers hide it, which is the point; declared here by hand to import it anyway.
extern "C" __declspec(dllimport) ULONGLONG WINAPI GetTickCount64();

int main() {
  return static_cast<int>(::GetTickCount64() & 1) + (::zlibVersion()[0] == '1' ? 0 : 2) +
         (::InternetCloseHandle(nullptr) ? 4 : 0);
}
