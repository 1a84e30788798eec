#include "installer/job/install_job.h"

#include "base/codepage.h"
#include "base/run_log.h"
#include "base/user_interface.h"
#include "installer/program/carried_data_check.h"
#include "installer/program/close_installer.h"
#include "installer/core/installer_types.h"
#include "installer/program/embedded_data.h"
#include "installer/system/system_integration.h"
#include "reporting/os_name_worker.h"

#include <optional>
#include <string>
#include <utility>

#include <windows.h>

namespace tvl {
namespace {

class SystemJobPeers final : public InstallJobPeers {
 public:
  ByteView payloadArchive() override { return EmbeddedBytes(EmbeddedData::Payload); }
  void registerProduct(const ProductRegistration& product, const ShortcutChoices& choices) override {
    RegisterProduct(product, choices);
  }
  void registerAutorun(const AutorunEntry& entry) override { RegisterAutorun(entry); }
  void launchMainProgram(const std::string& installDir) override { LaunchMainProgram(installDir); }
  void startStatisticsReport(ReportInputs inputs, std::function<void()> finished) override {
    // The report waits for the OS name; the wizard's page has started its worker long before, a silent run
    // starts it here, once its files, entry and shortcuts are written, so that its child process competes with none
    // of them.
    StartOsNameWorker();
    StartStatisticsReport(std::move(inputs), std::move(finished));
  }
};

// The job's first step: nothing is written or ended for an installer whose carried data are damaged. The wizard
// started the check with its page and waits here for its answer.
void EndIfCarriedDataDamaged() {
  const std::optional<std::string> damage = CarriedDataDamage();
  if (!damage) return;
  LogLine("install failed: the installer is damaged: " + *damage);
  if (!Installer().startup.silent) {
    static const std::string text = Cp936FromUtf16(u"安装程序已损坏，请重新下载。");
    static const std::string caption = Cp936FromUtf16(u"提示：");
    Ui().showMessage(text, caption, box::kOk | box::kIconInformation, MainWindow());
  }
  CloseInstaller(EndProcess::Yes, HideWindows::Yes, kDamagedInstallerExitCode, "the installer is damaged: " + *damage);
}

}  // namespace

void RunInstallJob(std::string installDir) {
  EndIfCarriedDataDamaged();
  SystemJobPeers peers;
  RunInstallJob(peers, std::move(installDir));
}

}  // namespace tvl
