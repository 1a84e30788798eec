// The installer's entry: start-up in its fixed order, then the message loop.

#include "base/callback_guard.h"
#include "base/codepage.h"
#include "base/decimal_text.h"
#include "base/distribution_tags.h"
#include "base/install_lock.h"
#include "base/phase_marks.h"
#include "base/run_log.h"
#include "base/unlinked_files.h"
#include "base/utf8.h"
#include "base/wide_text.h"
#include "base/worker_thread.h"
#include "installer/program/carried_data_check.h"
#include "installer/program/close_installer.h"
#include "installer/core/command_line.h"
#include "installer/core/deploy_arguments.h"
#include "installer/core/installer_types.h"
#include "installer/system/default_install_dir.h"
#include "installer/program/embedded_data.h"
#include "installer/job/install_job.h"
#include "installer/page/installer_page.h"
#include "installer/program/main_window.h"
#include "installer/program/own_process.h"
#include "installer/page/ui_font_choice.h"
#include "installer/program/working_set.h"
#include "pack/resource_pack.h"
#include "reporting/default_hex_key.h"
#include "reporting/statistics_report.h"
#include "ui/runtime/gdiplus_state.h"
#include "ui/runtime/image_bytes.h"
#include "ui/runtime/skin_pack.h"
#include "ui/runtime/ui_default_font.h"
#include "ui/window/repaint_times.h"
#include "ui/window/window_binding.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <windows.h>

namespace tvl {
namespace {

ResourcePack& InstallerImagePack() {
  static ResourcePack pack;
  return pack;
}

std::string DefaultFolderWithReason() {
  std::string folder = DefaultInstallDir();
  LogLine("install folder " + LogText(folder) +
          ": the default (a fixed drive other than the system's with the most free space, else Program Files)");
  return folder;
}

// Held from the start to the end of the process; the system lets it go when the process ends, however it ends.
InstallLock& RunLock() {
  static InstallLock lock;
  return lock;
}

// A silent start waits for another installation or uninstall of the product to end, saying so in its log; false
// when it still runs after the bound.
bool WaitForOtherInstallations() {
  InstallLock& lock = RunLock();
  if (!lock.tryTake()) {
    LogLine("another installation or uninstall of the product is running: waiting for it to end, at most " +
            std::to_string(kInstallLockWaitMs / 1000) + " s");
    const bool taken = lock.waitFor(kInstallLockWaitMs, kInstallLockReportMs, [](std::uint32_t waited) {
      LogLine("still waiting for the other installation or uninstall: " + std::to_string(waited / 1000) + " s");
    });
    if (!taken) return false;
    LogLine(std::string("the other installation or uninstall has ended") +
            (lock.takenOver() ? " without letting go of its lock (ended or killed); the lock is taken over" : ""));
  }
  if (lock.sessionOnly()) LogLine("the installation lock is this session's: the global one could not be made");
  return true;
}

// A wizard started while another installation runs leaves it alone: the other wizard's page comes to the front,
// and where none is to be seen (a silent install, the uninstaller) a message says why nothing happens.
void GiveWayToOtherInstallation() {
  HWND other = ::FindWindowW(kMainWindowClass, nullptr);
  if (other && ::IsWindowVisible(other)) {
    if (::IsIconic(other)) ::ShowWindow(other, SW_RESTORE);
    ::SetForegroundWindow(other);
    return;
  }
  ::MessageBoxW(nullptr, L"塔沃拉软件助手的另一个安装或卸载程序正在运行，请等它结束后再试。", L"提示：",
                MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

// In silent mode nothing of the page is ever shown, so only what the silent job needs is made: no font choice,
// no image pack, no elements. The job's page changes go to the page that is not there.
// A folder given with /D= that the folder check refuses fails the install before anything is written.
void BuildSilentRun(const std::optional<FolderChoice>& given) {
  if (!WaitForOtherInstallations()) {
    CloseInstaller(EndProcess::Yes, HideWindows::No, kAnotherInstallationExitCode,
                   "not installed: another installation or uninstall of the product still runs");
    return;
  }
  std::string installDir;
  if (!given) {
    installDir = DefaultFolderWithReason();
    MarkPhase("default folder chosen");
  } else if (given->verdict == FolderVerdict::Accepted) {
    installDir = given->folder;
    LogLine("install folder " + LogText(installDir) + ": given with /D=");
  } else {
    const std::string reason = "the folder given with /D= is refused: " + std::string(FolderVerdictText(given->verdict));
    LogLine("install failed: " + reason);
    CloseInstaller(EndProcess::Yes, HideWindows::No, kSilentFailureExitCode, reason);
    return;
  }
  // The OS-name worker, which the wizard starts with its page, starts with the report here (install_job_peers).
  RunInstallJob(std::move(installDir));
}

// The page's first folder: the one given with /D=, else the default, which is then chosen. A drive's root given
// with /D= is shown as given: the install button's check refuses it there as it would a typed one.
std::string ChooseWizardFolder(const std::optional<FolderChoice>& given) {
  if (given && (given->verdict == FolderVerdict::Accepted || given->verdict == FolderVerdict::DriveRoot)) {
    LogLine("initial install folder " + LogText(given->folder) + ": given with /D=");
    return given->folder;
  }
  if (given) LogLine("the folder given with /D= is not used: " + std::string(FolderVerdictText(given->verdict)));
  std::string folder = DefaultInstallDir();
  LogLine("initial install folder " + LogText(folder) + ": the default");
  return folder;
}

void BuildInstallerPage(InstallerPage& page, HWND window, const std::optional<FolderChoice>& given) {
  // Its answer is waited for only when the install starts: the page does not wait for it.
  StartCarriedDataCheck();
  ChooseUiDefaultFont();
  MarkPhase("font chosen");
  std::string firstFolder = ChooseWizardFolder(given);
  {
    // The window is hidden until the Welcome state is whole: it is put to the screen once, not once per element.
    const HeldPresentation held(window);
    page.buildWelcome(window, InstallerImagePack(), std::move(firstFolder));
  }
  MarkPhase("page built");
  ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  TrimWorkingSet();
  ::ShowWindow(window, SW_SHOW);
  MarkPhase("page shown");
  // For the benchmark, which compares a hover's repaint with it: one timed repaint of the whole page.
  if (RepaintTimesOn()) RepaintRootElement(window);
  // Once the page is shown: its child process would compete with the page's first presentation. The report that
  // waits for the name comes only after an install.
  StartOsNameWorker();
}

std::string YesNo(bool value) { return value ? "yes" : "no"; }

// The log is opened before anything else is read, so that it holds the whole run.
void OpenLogAndTellOptions(const DeployArguments& deploy, const InstallerContext& run) {
  if (!deploy.logPath || deploy.logPath->empty()) return;
  if (OpenRunLog(*deploy.logPath).opening != RunLogOpening::Opened) return;
  SYSTEMTIME now{};
  ::GetSystemTime(&now);
  LogLine("TvlInstall run log, started " + PaddedDecimal(now.wYear, 4) + "-" + PaddedDecimal(now.wMonth, 2) + "-" +
          PaddedDecimal(now.wDay, 2) + " " + PaddedDecimal(now.wHour, 2) + ":" + PaddedDecimal(now.wMinute, 2) + ":" +
          PaddedDecimal(now.wSecond, 2) + " UTC");
  LogLine("command line: " + LogText(OwnCommandLine()));
  std::string options = "options: silent " + YesNo(run.startup.silent);
  options += ", run after install " + YesNo(run.startup.runAfterInstall);
  options += ", run hidden " + YesNo(run.startup.runHidden);
  options += ", autorun at boot " + YesNo(run.startup.autorunAtBoot);
  options += deploy.installDir ? ", /D= [" + Utf8FromUtf16(*deploy.installDir) + "]" : std::string(", /D= not given");
  options += ", /LOG= [" + Utf8FromUtf16(*deploy.logPath) + "]";
  LogLine(options);
  LogLine("file name " + LogText(OwnFileName()) + ": tags BID [" + LogText(run.tags.BID) + "], AID [" +
          LogText(run.tags.AID) + "], PID [" + LogText(run.tags.PID) + "]");
}

std::u16string WideCommandLine() {
  const wchar_t* line = ::GetCommandLineW();
  return line ? std::u16string(FromWide(line)) : std::u16string();
}

// The run mode, the tags and the log are fixed first, before any window or worker thread exists: every exit from
// here on, a window that cannot be made included, is logged with its reason.
int Run(HINSTANCE instance) {
  const StartupReading reading = ReadCommandLine(OwnCommandLine());
  const bool silent = reading.options.silent;
  InstallerContext& run = Installer();
  run.startup = reading.options;
  run.tags = DistributionTagsFromFileName(OwnFileName());
  const DeployArguments deploy = ReadDeployArguments(WideCommandLine());
  OpenLogAndTellOptions(deploy, run);
  MarkPhase("command line read");
  std::optional<FolderChoice> given;
  if (deploy.installDir) given = ReadInstallFolderArgument(*deploy.installDir);
  // Before anything is shown: a second wizard gives way to the installation that runs.
  if (!silent && !RunLock().tryTake()) {
    GiveWayToOtherInstallation();
    LogLine("exit code 0: another installation or uninstall of the product runs; this wizard gave way to it");
    return 0;
  }
  // A silent run draws nothing, so it starts no GDI+ (which also asks the system for its first font) and reads
  // no skin.
  // The UI runtime first: GDI+ must be up before any image is decoded, and must outlive the message loop.
  std::optional<GdiplusState> gdiplus;
  // GDI+ starts and the skin pack is read on a thread of their own while the window is made; nothing is drawn
  // before they are done.
  std::optional<WorkerThread> uiStart;
  if (!silent) {
    uiStart.emplace("starting GDI+", [&gdiplus] {
      gdiplus.emplace();
      MarkPhase("GDI+ started");
      SetUiDefaultFontName(SongTiFontName());
      // A skin pack that does not load leaves the controls without their images; start-up goes on.
      LoadEmbeddedPack(SkinPack(), EmbeddedData::SkinPack);
      MarkPhase("skin pack read");
      // A pack that does not load leaves the page without its pictures; it is built anyway.
      LoadEmbeddedPack(InstallerImagePack(), EmbeddedData::InstallerImagePack);
      // The system's decoders of the page's two formats are loaded by a first decode, here rather than on the page.
      // Nothing else decodes meanwhile: the window's creation waits for this thread before the page is built.
      for (const char* name : {"InstallLogo", "Select2"}) {
        Gdiplus::GpImage* image = ImageFromBytes(InstallerImagePack().GetResource(name));
        ReleaseImage(image);
      }
      MarkPhase("image decoders loaded");
    });
  }
  BuildDefaultHexKey();
  MarkPhase("hex key built");
  // After GDI+, so that the page's controls are gone before it shuts down.
  InstallerPage page(ProgramPagePeers());
  // A silent run makes no window: it shows nothing, and its job, its report and the end of the process need none
  // (CloseInstaller hides only windows that exist). Its message loop below waits on the thread's own queue.
  const HWND window = silent ? nullptr : CreateMainWindow(instance, [&page, &given, &uiStart](HWND created) {
    MarkPhase("main window created");
    uiStart->join();
    BuildInstallerPage(page, created, given);
  });
  const DWORD windowError = window ? ERROR_SUCCESS : ::GetLastError();
  if (uiStart) uiStart->join();
  if (!silent && !window) {
    CloseInstaller(EndProcess::Yes, HideWindows::No, kNoWindowExitCode,
                   "the installer's window could not be made (" + LogError(windowError) + ")");
  }
  if (silent) BuildSilentRun(given);
  // The elements the Welcome state does not show are made once it is on the screen: the window's creation has
  // sent its first size message by now, whose repaint puts the page to the screen. Made hidden, they change no
  // pixel; the message loop, and with it any click, starts after them.
  // Guarded like the window's creation, where they were made before: a failure leaves the page without them.
  if (!silent) {
    GuardCallback("building the page's hidden elements", [&page] {
      const HeldPresentation held(page.window());
      page.buildHidden();
    });
    MarkPhase("hidden elements built");
  }

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  LogLine("exit code " + std::to_string(message.wParam) + ": the installer's windows are closed");
  return static_cast<int>(message.wParam);
}

}  // namespace

// An error nothing could handle, on any thread: said in the log, then the process ends with its own code.
void OnTerminate() {
  try {
    LogLine("exit code " + std::to_string(kTerminateExitCode) + ": an error the installer could not handle (terminate)");
  } catch (...) {
  }
  ::ExitProcess(kTerminateExitCode);
}

}  // namespace tvl

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  tvl::OpenPhaseMarks();
  tvl::MarkPhase("WinMain");
  std::set_terminate(tvl::OnTerminate);
  tvl::TrustOnlyAdministratorRedirections();
  try {
    return tvl::Run(instance);
  } catch (const std::exception& error) {
    tvl::LogLine("exit code " + std::to_string(tvl::kSilentFailureExitCode) +
                 ": an unexpected error ended the installer: " + error.what());
  } catch (...) {
    tvl::LogLine("exit code " + std::to_string(tvl::kSilentFailureExitCode) +
                 ": an unexpected error of no known kind ended the installer");
  }
  return static_cast<int>(tvl::kSilentFailureExitCode);
}
