#include "installer/install_job.h"

#include "installer/close_installer.h"
#include "installer/embedded_data.h"
#include "installer/system_integration.h"
#include "reporting/os_name_worker.h"

#include <windows.h>

namespace tvl {
namespace {

class ProgramPeers final : public InstallJobPeers {
 public:
  ByteView payloadArchive() override { return EmbeddedBytes(EmbeddedData::Payload); }
  void registerProduct(const ProductRegistration& product, const ShortcutChoices& choices) override {
    RegisterProduct(product, choices);
  }
  void registerAutorun(const AutorunEntry& entry) override { RegisterAutorun(entry); }
  void launchMainProgram() override { LaunchMainProgram(); }
  void startStatisticsReport(ReportInputs inputs, std::function<void()> finished) override {
    // The report waits for the OS name; the wizard's page has started its worker long before, a silent run
    // starts it here, once its files, entry and shortcuts are written, so that its child process competes with none
    // of them.
    StartOsNameWorker();
    StartStatisticsReport(std::move(inputs), std::move(finished));
  }
};

}  // namespace

void RunInstallJob() {
  ProgramPeers peers;
  RunInstallJob(peers);
}

}  // namespace tvl
