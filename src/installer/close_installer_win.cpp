#include "installer/close_installer.h"

#include "reporting/statistics_report.h"

namespace tvl {
namespace {

HWND mainWindow = nullptr;
HWND editHostWindow = nullptr;

}  // namespace

void SetMainWindow(HWND window) { mainWindow = window; }

HWND MainWindow() { return mainWindow; }

void SetEditHostWindow(HWND window) { editHostWindow = window; }

void CloseInstaller(EndProcess endProcess, HideWindows hideWindows, std::uint32_t exitCode) {
  if (hideWindows == HideWindows::Yes) {
    if (editHostWindow && ::IsWindow(editHostWindow)) ::ShowWindow(editHostWindow, SW_HIDE);
    if (mainWindow && ::IsWindow(mainWindow)) {
      ::ShowWindow(mainWindow, SW_HIDE);
      ::SetWindowPos(mainWindow, nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  if (endProcess == EndProcess::Yes) ::ExitProcess(exitCode);
}

void CloseInstallerAfterReport(const std::function<bool()>& reportDone) {
  CloseInstaller(EndProcess::No);
  if (reportDone()) ::ExitProcess(0);
}

void CloseInstallerAfterReport() { CloseInstallerAfterReport(IsReportDone); }

}  // namespace tvl
