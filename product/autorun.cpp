// Started at boot through the Run key: starts the main program beside it, handing on the argument it was given.

#include <windows.h>
#include <shellapi.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int count = 0;
  wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!args) return 1;
  std::wstring argument = count >= 2 ? args[1] : L"";
  // Quoted again so that an argument with blanks reaches the main program as the one argument it was here.
  if (argument.find(L' ') != std::wstring::npos) argument = L"\"" + argument + L"\"";
  ::LocalFree(args);

  wchar_t path[MAX_PATH] = {};
  DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 1;
  std::wstring folder(path);
  folder.resize(folder.find_last_of(L'\\') + 1);
  std::wstring program = folder + L"TvlSoftMain.exe";
  HINSTANCE started = ::ShellExecuteW(nullptr, L"open", program.c_str(), argument.empty() ? nullptr : argument.c_str(),
                                      folder.c_str(), SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(started) > 32 ? 0 : 1;
}
