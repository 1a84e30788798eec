#pragma once
// The progress bar's timed run while the payload is unpacked: it shows that work goes on, not how much is done.

namespace tvl {

enum class ProgressAction {
  Continue,         // keep the timer running
  PauseThenResume,  // stop the timer, wait a second, show kProgressAfterPause, start the timer again
  Stop,             // stop the timer for good; the job takes the bar on from here
};

inline constexpr int kProgressTickMilliseconds = 10;
inline constexpr int kProgressPauseMilliseconds = 1000;
inline constexpr int kProgressAfterPause = 46;

struct ProgressStep {
  int value;  // shown at once
  ProgressAction action;
};

// One tick from the bar's current value: two more; a pause on reaching 41 to 44; the end above 70.
ProgressStep NextProgressStep(int current);

}  // namespace tvl
