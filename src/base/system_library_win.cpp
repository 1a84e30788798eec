#include "base/system_library.h"

#include "base/system_function.h"

#include <cwchar>
#include <string>

#include <windows.h>

namespace tvl {
namespace {

// The installer's resource of this id declares the side-by-side assemblies it takes DLLs from (GDI+).
constexpr WORD kSideBySideManifestId = 3;

std::wstring SystemFolder(UINT (WINAPI* query)(LPWSTR, UINT)) {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = query(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return folder;
}

std::wstring ModuleFileName(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return path;
}

// Whether path names something inside folder, without regard to case.
bool LiesIn(const std::wstring& path, const std::wstring& folder) {
  if (folder.empty() || path.size() <= folder.size() + 1 || path[folder.size()] != L'\\') return false;
  return ::CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, path.c_str(), static_cast<int>(folder.size()),
                          folder.c_str(), static_cast<int>(folder.size())) == CSTR_EQUAL;
}

// Windows XP keeps GDI+ in its side-by-side store only. The store is searched through an activation context made
// from our own manifest resource, with private assemblies looked for in the system folder instead of ours; what
// it finds is loaded only if it lies in the Windows folder.
HMODULE LoadFromSideBySideStore(const std::wstring& name) {
  const std::wstring self = ModuleFileName(nullptr);
  const std::wstring systemFolder = SystemFolder(::GetSystemDirectoryW);
  const std::wstring windowsFolder = SystemFolder(::GetWindowsDirectoryW);
  if (self.empty() || systemFolder.empty() || windowsFolder.empty()) return nullptr;
  ACTCTXW request{};
  request.cbSize = sizeof(request);
  request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_ASSEMBLY_DIRECTORY_VALID;
  request.lpSource = self.c_str();
  request.hModule = ::GetModuleHandleW(nullptr);
  request.lpResourceName = MAKEINTRESOURCEW(kSideBySideManifestId);
  request.lpAssemblyDirectory = systemFolder.c_str();
  HANDLE context = ::CreateActCtxW(&request);
  if (context == INVALID_HANDLE_VALUE) return nullptr;
  HMODULE module = nullptr;
  ULONG_PTR cookie = 0;
  if (::ActivateActCtx(context, &cookie)) {
    ACTCTX_SECTION_KEYED_DATA found{};
    found.cbSize = sizeof(found);
    // Loaded by name only where the context redirects that name; otherwise the name would be searched for.
    if (::FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, name.c_str(), &found)) {
      module = ::LoadLibraryExW(name.c_str(), nullptr, 0);
    }
    ::DeactivateActCtx(0, cookie);
  }
  ::ReleaseActCtx(context);
  if (module != nullptr && !LiesIn(ModuleFileName(module), windowsFolder)) {
    ::FreeLibrary(module);
    module = nullptr;
  }
  return module;
}

// A plain DLL file name in UTF-16; empty for anything that is not one (a path, a drive, non-ASCII).
std::wstring PlainName(const char* name) {
  std::wstring wideName;
  for (const char* c = name; *c != '\0'; ++c) {
    if (static_cast<unsigned char>(*c) >= 0x80 || *c == '\\' || *c == '/' || *c == ':') return {};
    wideName.push_back(static_cast<wchar_t>(*c));
  }
  return wideName;
}

}  // namespace

void RestrictDllSearch() {
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  using SetDllDirectoryFunction = BOOL(WINAPI*)(LPCWSTR);
  // Windows 8 on, and 7 and Vista with update KB2533623.
  auto setDefault = SystemFunction<SetDefaultDllDirectoriesFunction>(L"kernel32.dll", "SetDefaultDllDirectories");
  if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
  // Windows XP SP1 on: the program's folder stays first there, the current folder at least goes.
  if (auto setDirectory = SystemFunction<SetDllDirectoryFunction>(L"kernel32.dll", "SetDllDirectoryW")) {
    setDirectory(L"");
  }
}

HMODULE LoadSideBySideLibrary(const char* name) {
  const std::wstring wideName = PlainName(name);
  return wideName.empty() ? nullptr : LoadFromSideBySideStore(wideName);
}

HMODULE LoadSystemLibrary(const char* name) {
  const std::wstring wideName = PlainName(name);
  const std::wstring systemFolder = SystemFolder(::GetSystemDirectoryW);
  if (wideName.empty() || systemFolder.empty()) return nullptr;
  // A full path, and what the DLL itself imports looked for beside it first rather than beside the program.
  const std::wstring path = systemFolder + L"\\" + wideName;
  if (HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) return module;
  return LoadFromSideBySideStore(wideName);
}

}  // namespace tvl
