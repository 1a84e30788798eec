#include "installer/job/processes.h"

#include "base/codepage.h"
#include "base/kernel_handles.h"
#include "base/message_pump.h"
#include "base/system_function.h"
#include "base/wide_text.h"

#include <optional>
#include <string>

#include <windows.h>
#include <tlhelp32.h>

namespace tvl {
namespace {

// Long enough for a process to let go of its image file, short enough that a stuck one cannot hold the job.
constexpr DWORD kEndWaitMilliseconds = 5000;

// Upper-cased one UTF-16 unit for one, by the invariant mapping rather than the user's language (lstrcmpiW
// would follow it, and in Turkish i and I are not a pair); empty if the mapping fails.
std::wstring UpperInvariant(const wchar_t* text, int length) {
  std::wstring upper(static_cast<std::size_t>(length), L'\0');
  if (length > 0 && ::LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, text, length, upper.data(), length) != length) {
    return {};
  }
  return upper;
}

// Ordinal and without regard to case, as the file system compares names.
bool SameNameIgnoringCase(const wchar_t* a, const std::u16string& b) {
  const int length = ::lstrlenW(a);
  if (static_cast<std::size_t>(length) != b.size() || length == 0) return false;
  const std::wstring upperA = UpperInvariant(a, length);
  return !upperA.empty() && upperA == UpperInvariant(Wide(b), length);
}

// The folder as the start of the image paths inside it: full, upper-cased, ending in one backslash so that
// "D:\tarvola" does not take in "D:\tarvola2". Empty when it cannot be made.
std::wstring FolderPrefix(std::string_view folder) {
  const std::u16string wide = Utf16FromCp936(folder);
  if (wide.empty()) return {};
  std::wstring full(MAX_PATH, L'\0');
  const DWORD length = ::GetFullPathNameW(Wide(wide), MAX_PATH, full.data(), nullptr);
  if (length == 0 || length >= MAX_PATH) return {};
  full.resize(length);
  while (!full.empty() && full.back() == L'\\') full.pop_back();
  if (full.empty()) return {};
  full += L'\\';
  return UpperInvariant(full.data(), static_cast<int>(full.size()));
}

using QueryImageNameFunction = BOOL(WINAPI*)(HANDLE, DWORD, LPWSTR, PDWORD);

// The full path of a process's image file; empty when it cannot be asked. QueryFullProcessImageNameW (Vista on)
// answers for 32- and 64-bit processes alike with the least access; Windows XP lacks it, and there the first
// module of the process is its image.
std::wstring ImagePath(DWORD id) {
  static const auto query = SystemFunction<QueryImageNameFunction>(L"kernel32.dll", "QueryFullProcessImageNameW");
  if (query) {
    UniqueKernelHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    if (!process) return {};
    std::wstring path(32768, L'\0');
    DWORD length = static_cast<DWORD>(path.size());
    if (!query(process.get(), 0, path.data(), &length)) return {};
    path.resize(length);
    return path;
  }
  // A 64-bit program sees the modules of a 32-bit one only when it asks for them too.
  const DWORD flags = sizeof(void*) == 8 ? TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32 : TH32CS_SNAPMODULE;
  UniqueSnapshot modules;
  // The snapshot fails with ERROR_BAD_LENGTH while the process loads or unloads a module; it is taken again.
  for (int attempt = 0; attempt < 5 && !modules; ++attempt) {
    modules.reset(::CreateToolhelp32Snapshot(flags, id));
    if (!modules && ::GetLastError() != ERROR_BAD_LENGTH) return {};
  }
  MODULEENTRY32W module{};
  module.dwSize = sizeof(module);
  if (!modules || !::Module32FirstW(modules.get(), &module)) return {};
  return module.szExePath;
}

bool ImageLiesIn(DWORD id, const std::wstring& prefix) {
  const std::wstring image = ImagePath(id);
  if (image.size() <= prefix.size()) return false;
  const std::wstring upper = UpperInvariant(image.data(), static_cast<int>(image.size()));
  return upper.compare(0, prefix.size(), prefix) == 0;
}

// The id of the first process with that executable name whose image lies inside folder, other than this one.
std::optional<DWORD> FindProcess(std::string_view executableName, std::string_view folder) {
  const std::u16string wanted = Utf16FromCp936(executableName);
  const std::wstring prefix = FolderPrefix(folder);
  if (prefix.empty()) return std::nullopt;
  UniqueSnapshot snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return std::nullopt;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  const DWORD self = ::GetCurrentProcessId();
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ProcessID != self && SameNameIgnoringCase(entry.szExeFile, wanted) &&
        ImageLiesIn(entry.th32ProcessID, prefix)) {
      return entry.th32ProcessID;
    }
  }
  return std::nullopt;
}

}  // namespace

bool IsProcessRunning(std::string_view executableName, std::string_view folder) {
  return FindProcess(executableName, folder).has_value();
}

void EndProcessByName(std::string_view executableName, std::string_view folder) {
  std::optional<DWORD> id = FindProcess(executableName, folder);
  if (!id) return;
  UniqueKernelHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, *id));
  if (!process) return;
  // The caller is the UI thread: it keeps painting and answering while the process goes.
  if (::TerminateProcess(process.get(), 0)) WaitPumpingFor(process.get(), kEndWaitMilliseconds);
}

}  // namespace tvl
