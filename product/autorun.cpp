// Started at boot through the Run key: starts the main program beside it, handing on the argument it was given.

#include "base/codepage.h"
#include "base/kernel_handles.h"
#include "base/product_names.h"
#include "base/wide_text.h"

#include <string>

#include <windows.h>
#include <shellapi.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int count = 0;
  tvl::UniqueArgumentList args(::CommandLineToArgvW(::GetCommandLineW(), &count));
  if (!args) return 1;
  std::wstring argument = count >= 2 ? args.get()[1] : L"";
  // Quoted again so that an argument with blanks reaches the main program as the one argument it was here.
  if (argument.find(L' ') != std::wstring::npos) argument = L"\"" + argument + L"\"";

  wchar_t path[MAX_PATH] = {};
  DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 1;
  std::wstring folder(path);
  folder.resize(folder.find_last_of(L'\\') + 1);
  std::wstring program = folder + tvl::Wide(tvl::Utf16FromCp936(tvl::product::kMainProgramFile));
  HINSTANCE started = ::ShellExecuteW(nullptr, L"open", program.c_str(), argument.empty() ? nullptr : argument.c_str(),
                                      folder.c_str(), SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(started) > 32 ? 0 : 1;
}
