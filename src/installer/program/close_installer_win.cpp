#include "installer/program/close_installer.h"

#include "base/phase_marks.h"
#include "base/run_log.h"
#include "reporting/statistics_report.h"

#include <string>

#include <atomic>

namespace tvl {
namespace {

// The report thread reads them while the UI thread sets and clears them.
std::atomic<HWND> mainWindow{nullptr};
std::atomic<HWND> editHostWindow{nullptr};

}  // namespace

void SetMainWindow(HWND window) { mainWindow = window; }

HWND MainWindow() { return mainWindow.load(); }

void SetEditHostWindow(HWND window) { editHostWindow = window; }

void CloseInstaller(EndProcess endProcess, HideWindows hideWindows, std::uint32_t exitCode, std::string_view reason) {
  if (hideWindows == HideWindows::Yes) {
    if (HWND editHost = editHostWindow.load(); editHost && ::IsWindow(editHost)) ::ShowWindow(editHost, SW_HIDE);
    if (HWND main = mainWindow.load(); main && ::IsWindow(main)) {
      ::ShowWindow(main, SW_HIDE);
      ::SetWindowPos(main, nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  if (endProcess == EndProcess::Yes) {
    LogLine("exit code " + std::to_string(exitCode) + (reason.empty() ? std::string() : ": " + std::string(reason)));
    MarkPhase("exit");
    ::ExitProcess(exitCode);
  }
}

void CloseInstallerAfterReport(const std::function<bool()>& reportDone) {
  CloseInstaller(EndProcess::No);
  if (reportDone()) {
    LogLine("exit code 0: the page is closed and the report is done");
    MarkPhase("exit");
    ::ExitProcess(0);
  }
}

void CloseInstallerAfterReport() { CloseInstallerAfterReport(IsReportDone); }

}  // namespace tvl
