#include "base/phase_marks.h"

#include "base/decimal_text.h"
#include "base/system_function.h"

#include <cstdint>
#include <string>

#include <windows.h>

#include <psapi.h>

namespace tvl {
namespace {

// Set once before other threads start and never closed: the process's end closes it, after the last mark.
HANDLE marks = INVALID_HANDLE_VALUE;

using PreciseTimeFunction = void(WINAPI*)(LPFILETIME);
PreciseTimeFunction preciseTime = nullptr;

// With TVL_PHASE_MEMORY also set, each line carries the working set and its peak so far, in KiB.
using MemoryInfoFunction = BOOL(WINAPI*)(HANDLE, PROCESS_MEMORY_COUNTERS*, DWORD);
MemoryInfoFunction memoryInfo = nullptr;

}  // namespace

void OpenPhaseMarks() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"TVL_PHASE_MARKS", path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  marks = ::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  // Windows 8 and later; the coarser clock elsewhere.
  preciseTime = SystemFunction<PreciseTimeFunction>(L"kernel32.dll", "GetSystemTimePreciseAsFileTime");
  // Windows 7 and later have it in kernel32; older ones go without the memory columns.
  if (::GetEnvironmentVariableW(L"TVL_PHASE_MEMORY", nullptr, 0) != 0) {
    memoryInfo = SystemFunction<MemoryInfoFunction>(L"kernel32.dll", "K32GetProcessMemoryInfo");
  }
}

void MarkPhase(const char* name) {
  if (marks == INVALID_HANDLE_VALUE) return;
  FILETIME now{};
  if (preciseTime) {
    preciseTime(&now);
  } else {
    ::GetSystemTimeAsFileTime(&now);
  }
  const std::uint64_t ticks = (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
  std::string line = name + ("\t" + PaddedDecimal(ticks));
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (memoryInfo && memoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) {
    line += "\t" + PaddedDecimal(counters.WorkingSetSize / 1024) + "\t" +
            PaddedDecimal(counters.PeakWorkingSetSize / 1024);
  }
  line += "\n";
  DWORD written = 0;
  ::WriteFile(marks, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace tvl
