#pragma once
// Timing of the repaints of bound windows, for the benchmark that measures them from outside
// (bench/compare_with_nsis.py). When the environment variable TVL_REPAINT_TIMES names a file, every repaint that
// ends in a presentation appends one line to it:
//   repaint<TAB>whole|part<TAB>painting microseconds<TAB>presenting microseconds<TAB>left top right bottom
// "whole" is a repaint of the root element; painting is the time spent drawing elements into the foreground
// bitmap, presenting the time spent copying the presented area to the screen; the rectangle is that area.
// Without the variable nothing is timed and nothing is written. Windows only; UI thread only.

#include <windows.h>

#include <cstdint>

namespace tvl {

// Reads the variable and opens the file at the first call.
bool RepaintTimesOn();

// Adds the time from its construction to its end to a sum, while repaint times are on.
class RepaintSpan {
 public:
  explicit RepaintSpan(std::int64_t& sum);
  ~RepaintSpan();
  RepaintSpan(const RepaintSpan&) = delete;
  RepaintSpan& operator=(const RepaintSpan&) = delete;

 private:
  std::int64_t* sum_ = nullptr;
  std::int64_t start_ = 0;
};

// Writes one line; the sums are in performance-counter ticks.
void RecordRepaint(bool whole, std::int64_t paintTicks, std::int64_t presentTicks, const RECT& area);

}  // namespace tvl
