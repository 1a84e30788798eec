#include "installer/progress_animation.h"

#include "installer/core/progress_tick.h"
#include "installer/install_page.h"
#include "installer/main_window.h"
#include "base/message_pump.h"

namespace tvl {

void AdvanceProgress() {
  InstallPage& page = CurrentInstallPage();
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

}  // namespace tvl
