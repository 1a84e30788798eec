// Stands in for a program planted under the name of a system program (cmd.exe, ping.exe) where a search for
// that name could find it: it only leaves "<its own path>.ran" beside itself, holding its command line.

#include <windows.h>

int wmain() {
  wchar_t path[MAX_PATH + 8] = {};
  DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 1;
  ::lstrcatW(path, L".ran");
  HANDLE mark = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (mark == INVALID_HANDLE_VALUE) return 1;
  const wchar_t* line = ::GetCommandLineW();
  DWORD written = 0;
  ::WriteFile(mark, line, static_cast<DWORD>(::lstrlenW(line)) * sizeof(wchar_t), &written, nullptr);
  ::CloseHandle(mark);
  return 0;
}
