#pragma once
// The values of one run that several parts of the installer share.

#include "base/distribution_tags.h"

namespace tvl {

// How the installer was asked to run; fixed while the main window is created.
struct StartupOptions {
  bool silent = false;
  bool runAfterInstall = false;
  bool runHidden = false;
  bool autorunAtBoot = false;
};

// The user's install choices but the folder: start-up chooses the first folder, the page holds what the user makes
// of it and hands it to the install job, which passes it on to every later step.
struct InstallOptions {
  bool desktopShortcut = true;
  bool quickLaunch = true;
  bool agreementAccepted = true;
};

// The process-wide values of the run. Written on the UI thread before any worker starts; workers only read.
struct InstallerContext {
  StartupOptions startup;
  DistributionTags tags;
  InstallOptions install;
};

InstallerContext& Installer();

}  // namespace tvl
