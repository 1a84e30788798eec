// Stands in for a program of an earlier installation that is still running: it only waits, for the number of
// seconds given as its first argument (120 without one), so that a test can see it being ended. A second
// argument names a file it creates once it runs, for tests that cannot ask Windows for the process list.

#include <cstdlib>

#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  int seconds = argc > 1 ? _wtoi(argv[1]) : 120;
  if (argc > 2) {
    HANDLE ready = ::CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready != INVALID_HANDLE_VALUE) ::CloseHandle(ready);
  }
  ::Sleep(static_cast<DWORD>(seconds > 0 ? seconds : 120) * 1000);
  return 3;
}
