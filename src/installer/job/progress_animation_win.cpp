#include "installer/job/progress_animation.h"

#include "installer/core/progress_tick.h"
#include "installer/job/job_display.h"
#include "installer/program/main_window.h"
#include "base/message_pump.h"

namespace tvl {

void AdvanceProgress() {
  JobDisplay& page = CurrentJobDisplay();
  ProgressStep step = NextProgressStep(page.progressValue());
  page.setProgressValue(step.value);
  switch (step.action) {
    case ProgressAction::Continue:
      break;
    case ProgressAction::PauseThenResume:
      StopMainTimer(MainTimer::Progress);
      WaitPumping(kProgressPauseMilliseconds);
      page.setProgressValue(kProgressAfterPause);
      StartMainTimer(MainTimer::Progress, kProgressTickMilliseconds);
      break;
    case ProgressAction::Stop:
      StopMainTimer(MainTimer::Progress);
      break;
  }
}

void StartProgressAnimation() {
  SetProgressTick(AdvanceProgress);
  StartMainTimer(MainTimer::Progress, kProgressTickMilliseconds);
}

}  // namespace tvl
