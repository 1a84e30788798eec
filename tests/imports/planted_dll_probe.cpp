// The control of the planted-DLL test: loads each DLL named on its command line by name, with Windows' default
// search, as a program that never narrowed it would. Exit code: how many of them could not be loaded.

#include <windows.h>

int wmain(int count, wchar_t** names) {
  int missing = 0;
  for (int i = 1; i < count; ++i) {
    if (::LoadLibraryW(names[i]) == nullptr) ++missing;
  }
  return missing;
}
