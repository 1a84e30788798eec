// Swaps folders of an installation while an install into it runs, as another user of the machine could: waits
// for the installer (by its program name) to have put its first file in place (the watched file's size changes),
// stops the installer's threads there, tries to move each named folder aside (FOLDER -> FOLDER.away) and writes
// one line per folder to the report file: "moved FOLDER" or "refused FOLDER ERROR". The test then puts links in
// the moved folders' places and writes the go file; the installer's threads go on once it is there.
// Usage: folder_swapper PROGRAM WATCHED REPORT GO FOLDER...  Exit 0 when the installer was caught between its
// first and last file, 2 when it never started or never wrote the watched file, 3 when it ended first.

#include <windows.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

namespace {

constexpr DWORD kWaitMilliseconds = 60000;

DWORD FindProcess(const wchar_t* program) {
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  DWORD found = 0;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more && !found; more = ::Process32NextW(snapshot, &entry)) {
    if (::lstrcmpiW(entry.szExeFile, program) == 0) found = entry.th32ProcessID;
  }
  ::CloseHandle(snapshot);
  return found;
}

bool SizeOf(const wchar_t* path, ULONGLONG& size) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return false;
  size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

// Suspends (or resumes) every thread of the process; the handles are kept for the resume.
std::vector<HANDLE> SuspendThreads(DWORD processId) {
  std::vector<HANDLE> threads;
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return threads;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != processId) continue;
    HANDLE thread = ::OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID);
    if (!thread) continue;
    if (::SuspendThread(thread) != static_cast<DWORD>(-1)) {
      threads.push_back(thread);
    } else {
      ::CloseHandle(thread);
    }
  }
  ::CloseHandle(snapshot);
  return threads;
}

void WriteReport(const wchar_t* path, const std::string& text) {
  HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(file);
}

std::string Narrow(const wchar_t* text) {
  char buffer[MAX_PATH * 3] = {};
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof(buffer), nullptr, nullptr);
  return buffer;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 6) return 1;
  const wchar_t* program = argv[1];
  const wchar_t* watched = argv[2];
  ULONGLONG before = 0;
  if (!SizeOf(watched, before)) return 1;
  const DWORD start = ::GetTickCount();
  DWORD processId = 0;
  while (!(processId = FindProcess(program))) {
    if (::GetTickCount() - start > kWaitMilliseconds) return 2;
    ::Sleep(1);
  }
  HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, processId);
  ULONGLONG now = before;
  while (!SizeOf(watched, now) || now == before) {
    if (::GetTickCount() - start > kWaitMilliseconds) return 2;
    if (process && ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return 3;
    ::Sleep(1);
  }
  std::vector<HANDLE> threads = SuspendThreads(processId);
  if (threads.empty()) return 2;
  std::string report;
  for (int i = 5; i < argc; ++i) {
    const std::wstring aside = std::wstring(argv[i]) + L".away";
    if (::MoveFileExW(argv[i], aside.c_str(), 0)) {
      report += "moved " + Narrow(argv[i]) + "\n";
    } else {
      report += "refused " + Narrow(argv[i]) + " " + std::to_string(::GetLastError()) + "\n";
    }
  }
  WriteReport(argv[3], report);
  while (::GetFileAttributesW(argv[4]) == INVALID_FILE_ATTRIBUTES && ::GetTickCount() - start < kWaitMilliseconds) {
    ::Sleep(10);
  }
  for (HANDLE thread : threads) {
    ::ResumeThread(thread);
    ::CloseHandle(thread);
  }
  if (process) ::CloseHandle(process);
  return 0;
}
