#include "lingering_process.h"

#include "base/codepage.h"
#include "scratch_folder.h"

namespace tvl::testing {

LingeringProcess::LingeringProcess(const std::string& path) {
  std::u16string source = Utf16FromCp936(OwnFolder() + "\\lingering_program.exe");
  std::u16string target = Utf16FromCp936(path);
  if (!::CopyFileW(reinterpret_cast<const wchar_t*>(source.c_str()), reinterpret_cast<const wchar_t*>(target.c_str()),
                   FALSE)) {
    return;
  }
  std::u16string commandLine = u"\"" + target + u"\" 120";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(reinterpret_cast<const wchar_t*>(target.c_str()),
                        reinterpret_cast<wchar_t*>(commandLine.data()), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &info)) {
    return;
  }
  ::CloseHandle(info.hThread);
  process_ = info.hProcess;
  // Give it time to show up in a process snapshot.
  ::WaitForInputIdle(process_, 2000);
  ::Sleep(300);
}

LingeringProcess::~LingeringProcess() {
  if (!process_) return;
  ::TerminateProcess(process_, 9);
  ::WaitForSingleObject(process_, 5000);
  ::CloseHandle(process_);
}

bool LingeringProcess::endedWithin(DWORD milliseconds) const {
  return process_ && ::WaitForSingleObject(process_, milliseconds) == WAIT_OBJECT_0;
}

DWORD LingeringProcess::exitCode() const {
  DWORD code = STILL_ACTIVE;
  if (process_) ::GetExitCodeProcess(process_, &code);
  return code;
}

}  // namespace tvl::testing
