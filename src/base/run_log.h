#pragma once
// The run log a deployer asks for with /LOG=: UTF-8 lines, each written to the file as it happens, so a run that
// is killed still leaves what it did until then. Every line call does nothing while no log is open. Windows only.

#include <cstdint>
#include <string>
#include <string_view>

namespace tvl {

enum class RunLogOpening {
  Opened,
  NotAFile,      // a folder, a device, a pipe, a link of some kind, or a file with other names (hard links)
  CannotCreate,  // the system refused; see the error code
};

struct RunLogResult {
  RunLogOpening opening = RunLogOpening::CannotCreate;
  std::uint32_t systemError = 0;
};

// Creates the file at path, or empties an existing plain file there, and makes it the run's log. Call before any
// thread that logs is started. A path naming anything but a plain file with one name is left untouched.
RunLogResult OpenRunLog(const std::u16string& path);

// Appends one line: the time since the log was opened, then text (UTF-8). Safe from any thread.
void LogLine(std::string_view text);

// A code-page-936 text (a folder, a file name) as UTF-8 for a log line.
std::string LogText(std::string_view cp936);

// "error 112" style suffix for a Win32 error code.
std::string LogError(std::uint32_t systemError);

}  // namespace tvl
