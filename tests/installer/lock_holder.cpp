// Holds the product's installation lock until it is ended, standing in for an installation that runs: the file
// named by its argument is written once the lock is held.

#include "base/install_lock.h"

#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  static tvl::InstallLock lock;
  if (argc < 2 || !lock.tryTake()) return 1;
  HANDLE ready = ::CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) return 1;
  ::CloseHandle(ready);
  ::Sleep(INFINITE);
  return 0;
}
