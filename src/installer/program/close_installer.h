#pragma once
// Hiding the installer's windows and ending the program.

#include <cstdint>
#include <functional>
#include <string_view>

#include <windows.h>

namespace tvl {

// The windows CloseInstaller hides, registered by the code that creates them (null when gone or not made).
void SetMainWindow(HWND window);
HWND MainWindow();
void SetEditHostWindow(HWND window);

enum class EndProcess { No, Yes };
enum class HideWindows { No, Yes };

// Hides the edit host window (if made) and the main window, shrinking the latter to 1 x 1 in place; then, with
// EndProcess::Yes, ends the program with exitCode, logging it with reason. HideWindows::No leaves the windows alone.
void CloseInstaller(EndProcess endProcess, HideWindows hideWindows = HideWindows::Yes, std::uint32_t exitCode = 0,
                    std::string_view reason = {});

// Hides the windows, then ends the program if the report has finished; otherwise the report thread ends it when
// it finishes and finds the main window hidden. Hiding comes first: a report finishing between the check and the
// hiding would otherwise leave a hidden program that nobody ends.
void CloseInstallerAfterReport();

// The same with the question whether the report is done asked of reportDone.
void CloseInstallerAfterReport(const std::function<bool()>& reportDone);

}  // namespace tvl
