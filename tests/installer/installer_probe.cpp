// Prints what the installer's start-up would read on this machine, one "key=value" line each, as
// code-page-936 text, for the end-to-end tests that change the drives, file name and command line around it.

#include "base/distribution_tags.h"
#include "base/os_version.h"
#include "installer/core/command_line.h"
#include "installer/system/default_install_dir.h"
#include "installer/system/free_space.h"
#include "installer/program/own_process.h"

#include <string>

#include <windows.h>

namespace {

void Print(const std::string& key, const std::string& value) {
  std::string line = key + "=" + value + "\n";
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

std::string Flag(bool value) { return value ? "1" : "0"; }

}  // namespace

int main() {
  using namespace tvl;
  Print("default_install_dir", DefaultInstallDir());
  Print("free_c", FreeSpaceText("C"));
  Print("os_name", OsNameFromVersion());

  DistributionTags tags = DistributionTagsFromFileName(OwnFileName());
  Print("file_name", OwnFileName());
  Print("AID", tags.AID);
  Print("BID", tags.BID);
  Print("PID", tags.PID);

  StartupReading reading = ReadCommandLine(OwnCommandLine());
  Print("silent", Flag(reading.options.silent));
  Print("runAfterInstall", Flag(reading.options.runAfterInstall));
  Print("runHidden", Flag(reading.options.runHidden));
  Print("autorunAtBoot", Flag(reading.options.autorunAtBoot));
  Print("startSilentTimer", Flag(reading.startSilentTimer));
  return 0;
}
