#pragma once
// A copy of the lingering test program started under a name of the test's choosing, ended when the owner goes.

#include <string>

#include <windows.h>

namespace tvl::testing {

class LingeringProcess {
 public:
  // Copies lingering_program.exe (beside the test executable) to path and starts it there.
  explicit LingeringProcess(const std::string& path);
  ~LingeringProcess();
  LingeringProcess(const LingeringProcess&) = delete;
  LingeringProcess& operator=(const LingeringProcess&) = delete;

  bool started() const { return process_ != nullptr; }
  // Waits up to milliseconds for the process to end; true when it has.
  bool endedWithin(DWORD milliseconds) const;
  DWORD exitCode() const;

 private:
  HANDLE process_ = nullptr;
};

}  // namespace tvl::testing
