#include "ui/window/repaint_times.h"

#include <cstdio>

namespace tvl {
namespace {

struct TimesFile {
  HANDLE file = INVALID_HANDLE_VALUE;
  double ticksPerMicrosecond = 0;
};

// Never closed: the process's end closes it, after the last line.
const TimesFile& Times() {
  static const TimesFile times = [] {
    TimesFile opened;
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"TVL_REPAINT_TIMES", path, MAX_PATH);
    LARGE_INTEGER frequency{};
    if (length == 0 || length >= MAX_PATH || !::QueryPerformanceFrequency(&frequency)) return opened;
    opened.ticksPerMicrosecond = static_cast<double>(frequency.QuadPart) / 1e6;
    opened.file = ::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    return opened;
  }();
  return times;
}

std::int64_t Now() {
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  return now.QuadPart;
}

}  // namespace

bool RepaintTimesOn() { return Times().file != INVALID_HANDLE_VALUE; }

RepaintSpan::RepaintSpan(std::int64_t& sum) {
  if (!RepaintTimesOn()) return;
  sum_ = &sum;
  start_ = Now();
}

RepaintSpan::~RepaintSpan() {
  if (sum_ != nullptr) *sum_ += Now() - start_;
}

void RecordRepaint(bool whole, std::int64_t paintTicks, std::int64_t presentTicks, const RECT& area) {
  const TimesFile& times = Times();
  if (times.file == INVALID_HANDLE_VALUE) return;
  char line[160];
  const int length = std::snprintf(line, sizeof line, "repaint\t%s\t%.1f\t%.1f\t%ld %ld %ld %ld\n",
                                   whole ? "whole" : "part", static_cast<double>(paintTicks) / times.ticksPerMicrosecond,
                                   static_cast<double>(presentTicks) / times.ticksPerMicrosecond, area.left, area.top,
                                   area.right, area.bottom);
  if (length <= 0 || length >= static_cast<int>(sizeof line)) return;
  DWORD written = 0;
  ::WriteFile(times.file, line, static_cast<DWORD>(length), &written, nullptr);
}

}  // namespace tvl
