#pragma once

namespace tvl {

// Where the install job stands. UI thread only: the page reads it to decide what its close button does.
struct InstallState {
  bool installing = false;   // from the job's first step until it ends either way
  bool installDone = false;  // set once on success, never cleared
};

InstallState& CurrentInstallState();

}  // namespace tvl
