#include "ui/window/repaint_times.h"

#include "base/decimal_text.h"

#include <string>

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
  // Microseconds in tenths, written without the C library's formatted output (which would link all of printf).
  const auto tenths = [&times](std::int64_t ticks) {
    const auto count =
        static_cast<std::uint64_t>(static_cast<double>(ticks) * 10.0 / times.ticksPerMicrosecond + 0.5);
    return PaddedDecimal(count / 10) + "." + PaddedDecimal(count % 10);
  };
  const auto wholeNumber = [](long value) {
    const auto magnitude = static_cast<std::uint64_t>(value);
    return value < 0 ? "-" + PaddedDecimal(0 - magnitude) : PaddedDecimal(magnitude);
  };
  const std::string line = std::string("repaint\t") + (whole ? "whole" : "part") + "\t" + tenths(paintTicks) + "\t" +
                           tenths(presentTicks) + "\t" + wholeNumber(area.left) + " " + wholeNumber(area.top) + " " +
                           wholeNumber(area.right) + " " + wholeNumber(area.bottom) + "\n";
  DWORD written = 0;
  ::WriteFile(times.file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace tvl
