#include "base/phase_marks.h"

#include "base/system_function.h"

#include <cstdint>
#include <cstdio>

#include <windows.h>

namespace tvl {
namespace {

// Set once before other threads start and never closed: the process's end closes it, after the last mark.
HANDLE marks = INVALID_HANDLE_VALUE;

using PreciseTimeFunction = void(WINAPI*)(LPFILETIME);
PreciseTimeFunction preciseTime = nullptr;

}  // namespace

void OpenPhaseMarks() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"TVL_PHASE_MARKS", path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  marks = ::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  // Windows 8 and later; the coarser clock elsewhere.
  preciseTime = SystemFunction<PreciseTimeFunction>(L"kernel32.dll", "GetSystemTimePreciseAsFileTime");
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
  char line[128];
  const int length = std::snprintf(line, sizeof line, "%s\t%llu\n", name, static_cast<unsigned long long>(ticks));
  if (length <= 0 || length >= static_cast<int>(sizeof line)) return;
  DWORD written = 0;
  ::WriteFile(marks, line, static_cast<DWORD>(length), &written, nullptr);
}

}  // namespace tvl
