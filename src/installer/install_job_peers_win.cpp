#include "installer/install_job.h"

#include "installer/close_installer.h"
#include "installer/embedded_data.h"
#include "installer/system_integration.h"

#include <windows.h>

namespace tvl {
namespace {

// Runs on the report thread once the report is done. A visible window means the user is still on the page,
// whose close button ends the process later; a hidden one has nobody left to wait for.
void OnReportFinished() {
  HWND window = MainWindow();
  if (!window || !::IsWindowVisible(window)) CloseInstaller(EndProcess::Yes, HideWindows::No);
}

class ProgramPeers final : public InstallJobPeers {
 public:
  ByteView payloadArchive() override { return EmbeddedBytes(EmbeddedData::Payload); }
  void registerProduct(const ProductRegistration& product, const ShortcutChoices& choices) override {
    RegisterProduct(product, choices);
  }
  void registerAutorun(const AutorunEntry& entry) override { RegisterAutorun(entry); }
  void launchMainProgram() override { LaunchMainProgram(); }
  void startStatisticsReport(ReportInputs inputs) override {
    StartStatisticsReport(std::move(inputs), OnReportFinished);
  }
};

}  // namespace

void RunInstallJob() {
  ProgramPeers peers;
  RunInstallJob(peers);
}

}  // namespace tvl
