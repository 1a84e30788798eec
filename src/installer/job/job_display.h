#pragma once
// What the install job changes on the installer's page while it runs and when it ends.

#include <string>

namespace tvl {

// The page registers an object of a class derived from this one. The base class itself is the page that is
// not there: every change does nothing and the bar stays at 0.
class JobDisplay {
 public:
  virtual ~JobDisplay() = default;

  // Off while the job runs, so that the page cannot be closed under it.
  virtual void setCloseButtonEnabled(bool enabled) {}

  // The progress bar, 0 to 100.
  virtual int progressValue() { return 0; }
  virtual void setProgressValue(int value) {}

  virtual void hideProgressBar() {}
  virtual void showFinishButton() {}
  virtual void showFailureText() {}
  virtual void showQuitButton() {}
};

// page is not owned and must outlive its registration; nullptr goes back to the page that is not there.
void SetJobDisplay(JobDisplay* page);
JobDisplay& CurrentJobDisplay();

// The text of the page's failure message, code-page-936.
const std::string& InstallFailureText();

}  // namespace tvl
