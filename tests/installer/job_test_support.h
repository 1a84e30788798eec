#pragma once
// Doubles for what the install job talks to: the page, the person answering its question, and its peers.

#include "base/user_interface.h"
#include "installer/job/install_job.h"
#include "installer/job/job_display.h"

#include <functional>
#include <string>
#include <vector>

namespace tvl::testing {

// Records every change the job makes to the page, in order; the bar keeps its value like the real one.
class RecordingPage final : public JobDisplay {
 public:
  void setCloseButtonEnabled(bool enabled) override { events.push_back(enabled ? "close on" : "close off"); }
  int progressValue() override { return value; }
  void setProgressValue(int newValue) override {
    value = newValue;
    progress.push_back(newValue);
  }
  void hideProgressBar() override { events.push_back("hide bar"); }
  void showFinishButton() override { events.push_back("finish button"); }
  void showFailureText() override { events.push_back("failure text"); }
  void showQuitButton() override { events.push_back("quit button"); }

  std::vector<std::string> events;
  std::vector<int> progress;
  int value = 0;
};

struct Question {
  std::string text;
  std::string caption;
  std::uint32_t style;
};

// Answers every message box with `answer` and keeps what was asked; window messages are really dispatched.
class ScriptedUi final : public UserInterface {
 public:
  int showMessage(std::string_view text, std::string_view caption, std::uint32_t style, void* owner) override;
  void dispatchPendingMessages() override;

  int answer = box::kAnswerYes;
  std::vector<Question> asked;
};

class RecordingPeers final : public InstallJobPeers {
 public:
  ByteView payloadArchive() override { return archive; }
  void registerProduct(const ProductRegistration& product, const ShortcutChoices& choices) override {
    products.push_back(product);
    shortcutChoices.push_back(choices);
  }
  void registerAutorun(const AutorunEntry& entry) override { autoruns.push_back(entry); }
  void launchMainProgram(const std::string& installDir) override {
    launches.push_back(installDir);
    if (onLaunch) onLaunch();
  }
  void startStatisticsReport(ReportInputs inputs, std::function<void()> finished) override {
    reports.push_back(std::move(inputs));
    if (finishReportAtOnce) finished();
  }

  Bytes archive;
  std::vector<ProductRegistration> products;
  std::vector<ShortcutChoices> shortcutChoices;
  std::vector<AutorunEntry> autoruns;
  std::vector<std::string> launches;  // the folder of each launch
  std::function<void()> onLaunch;
  std::vector<ReportInputs> reports;
  // Like a report that has nothing to send (no adapter address, no thread): done before the job goes on.
  bool finishReportAtOnce = false;
};

}  // namespace tvl::testing
