#pragma once
// The install job: puts the carried payload into the folder it is given and hands that folder on to registration,
// reporting and the launch.

#include "base/bytes.h"
#include "installer/core/product_registration.h"
#include "reporting/statistics_report.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tvl {

// In silent mode a failed install ends the process with one of these codes, so that a deployment script sees it
// (README's table): 1 for any failure the others do not name, among them a refused folder.
inline constexpr std::uint32_t kSilentFailureExitCode = 1;
// The installer is damaged (what it carries is missing or differs from what was built, or its file cannot be read):
// a fresh copy of the installer is needed.
inline constexpr std::uint32_t kDamagedInstallerExitCode = 2;
// The install folder's drive has too little free space for the payload.
inline constexpr std::uint32_t kDiskFullExitCode = 3;
// The wizard's window could not be made (a silent run makes none).
inline constexpr std::uint32_t kNoWindowExitCode = 4;
// An error nothing could handle reached the C++ runtime's terminate.
inline constexpr std::uint32_t kTerminateExitCode = 5;
// Another installation or uninstall of the product still ran after the silent start waited kInstallLockWaitMs.
inline constexpr std::uint32_t kAnotherInstallationExitCode = 6;

// What the job takes from and hands to the rest of the program. The installer's own peers carry the embedded
// payload and call the real registration and report; tests give their own.
class InstallJobPeers {
 public:
  virtual ~InstallJobPeers() = default;

  // The payload archive's bytes, alive for the whole job.
  virtual ByteView payloadArchive() = 0;
  virtual void registerProduct(const ProductRegistration& product, const ShortcutChoices& choices) = 0;
  virtual void registerAutorun(const AutorunEntry& entry) = 0;
  virtual void launchMainProgram(const std::string& installDir) = 0;
  // Starts the report; finished is called once it is done, on whatever thread the report ran.
  virtual void startStatisticsReport(ReportInputs inputs, std::function<void()> finished) = 0;
};

// Runs the job on the UI thread with the program's own peers, on the registered page: installs into installDir,
// reading the run's options and tags. The folder is the job's own copy, which LoginConfig.ini, the registration,
// the report and a silent run's launch all use. Ends the process when the user declines to overwrite an existing
// installation, and in silent mode when the install fails.
void RunInstallJob(std::string installDir);

// The same with the given peers.
void RunInstallJob(InstallJobPeers& peers, std::string installDir);

}  // namespace tvl
