#include "base/os_version.h"

#include "base/os_name.h"

#include <windows.h>

namespace tvl {
namespace {

using RtlGetNtVersionNumbersFunction = void(WINAPI*)(DWORD* major, DWORD* minor, DWORD* build);

}  // namespace

std::string OsNameFromVersion() {
  // Not in the import libraries: the function is undocumented, so it is looked up by name.
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  auto getNumbers = ntdll ? reinterpret_cast<RtlGetNtVersionNumbersFunction>(
                                reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetNtVersionNumbers")))
                          : nullptr;
  if (!getNumbers) return OsNameFromVersion("");
  DWORD major = 0;
  DWORD minor = 0;
  DWORD build = 0;
  getNumbers(&major, &minor, &build);
  return OsNameFromVersion(WindowsVersionText(major, minor));
}

}  // namespace tvl
