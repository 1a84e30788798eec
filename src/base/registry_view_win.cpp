#include "base/registry_view.h"

#include "base/system_function.h"

namespace tvl {
namespace {

using IsWow64ProcessFunction = BOOL(WINAPI*)(HANDLE process, PBOOL wow64);
using RegDeleteKeyExWFunction = LONG(WINAPI*)(HKEY root, LPCWSTR subKey, REGSAM view, DWORD reserved);

bool RunsWhereWow64Exists() {
#ifdef _WIN64
  return true;
#else
  // XP before SP2 and Windows 2000 lack the function, and neither runs 32-bit programs under WOW64.
  auto isWow64Process = SystemFunction<IsWow64ProcessFunction>(L"kernel32.dll", "IsWow64Process");
  BOOL wow64 = FALSE;
  return isWow64Process && isWow64Process(::GetCurrentProcess(), &wow64) && wow64;
#endif
}

}  // namespace

REGSAM Registry32BitView() {
  static const REGSAM view = RunsWhereWow64Exists() ? KEY_WOW64_32KEY : 0;
  return view;
}

LONG DeleteRegistryKeyIn32BitView(HKEY root, const wchar_t* subKey) {
  static const auto deleteKeyEx = SystemFunction<RegDeleteKeyExWFunction>(L"advapi32.dll", "RegDeleteKeyExW");
  if (deleteKeyEx) return deleteKeyEx(root, subKey, Registry32BitView(), 0);
  return ::RegDeleteKeyW(root, subKey);
}

}  // namespace tvl
