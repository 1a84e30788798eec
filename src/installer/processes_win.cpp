#include "installer/processes.h"

#include "base/codepage.h"
#include "base/kernel_handles.h"
#include "base/message_pump.h"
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

// The id of the first process with that executable name, other than this one.
std::optional<DWORD> FindProcess(std::string_view executableName) {
  const std::u16string wanted = Utf16FromCp936(executableName);
  UniqueSnapshot snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return std::nullopt;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  const DWORD self = ::GetCurrentProcessId();
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ProcessID != self && SameNameIgnoringCase(entry.szExeFile, wanted)) return entry.th32ProcessID;
  }
  return std::nullopt;
}

}  // namespace

bool IsProcessRunning(std::string_view executableName) { return FindProcess(executableName).has_value(); }

void EndProcessByName(std::string_view executableName) {
  std::optional<DWORD> id = FindProcess(executableName);
  if (!id) return;
  UniqueKernelHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, *id));
  if (!process) return;
  // The caller is the UI thread: it keeps painting and answering while the process goes.
  if (::TerminateProcess(process.get(), 0)) WaitPumpingFor(process.get(), kEndWaitMilliseconds);
}

}  // namespace tvl
