#include "installer/install_job.h"

#include "installer/close_installer.h"
#include "installer/embedded_data.h"
#include "installer/system_integration.h"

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
    StartStatisticsReport(std::move(inputs), std::move(finished));
  }
};

}  // namespace

void RunInstallJob() {
  ProgramPeers peers;
  RunInstallJob(peers);
}

}  // namespace tvl
