// The installer's entry: start-up in its fixed order, then the message loop.

#include "installer/core/command_line.h"
#include "installer/core/distribution_tags.h"
#include "installer/core/installer_types.h"
#include "installer/default_install_dir.h"
#include "installer/embedded_data.h"
#include "installer/install_job.h"
#include "installer/main_window.h"
#include "installer/own_process.h"
#include "installer/working_set.h"
#include "reporting/default_hex_key.h"
#include "installer/ui_font_choice.h"
#include "reporting/statistics_report.h"
#include "ui/runtime/gdiplus_state.h"
#include "ui/runtime/resource_pack.h"
#include "ui/runtime/skin_pack.h"
#include "ui/runtime/ui_default_font.h"

#include <windows.h>

namespace tvl {
namespace {

ResourcePack& InstallerImagePack() {
  static ResourcePack pack;
  return pack;
}

// FIXME: the wizard shows no page yet. When the page exists it is built here and registers itself with
// SetInstallPage; until then the job drives the page that is not there, and the wizard is an empty window.
void BuildPage(HWND window) {
  InstallerContext& run = Installer();
  ChooseUiDefaultFont();
  // A pack that does not load leaves the page without its pictures; it is built anyway.
  LoadEmbeddedPack(InstallerImagePack(), EmbeddedData::InstallerImagePack);
  run.install.installDir = DefaultInstallDir();
  if (run.startup.silent) {
    // No page is shown, so the OS name is not looked up while one is: the worker starts once the job has put
    // the product in place (the report waits for it), and its systeminfo child does not compete with the
    // unpacking.
    RunInstallJob();
    StartOsNameWorker();
    return;
  }
  StartOsNameWorker();
  ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  TrimWorkingSet();
  ::ShowWindow(window, SW_SHOW);
}

// The run mode and tags are fixed here, before any worker thread exists.
void OnMainWindowCreate(HWND window) {
  InstallerContext& run = Installer();
  StartupReading reading = ReadCommandLine(OwnCommandLine());
  run.startup = reading.options;
  if (reading.startSilentTimer) StartMainTimer(MainTimer::Silent, kSilentTimerMilliseconds);
  run.tags = DistributionTagsFromFileName(OwnFileName());
  BuildPage(window);
}

int Run(HINSTANCE instance) {
  // The UI runtime first: GDI+ must be up before any image is decoded, and must outlive the message loop.
  GdiplusState gdiplus;
  SetUiDefaultFontName(SongTiFontName());
  // A skin pack that does not load leaves the controls without their images; start-up goes on.
  LoadEmbeddedPack(SkinPack(), EmbeddedData::SkinPack);
  BuildDefaultHexKey();
  if (!CreateMainWindow(instance, OnMainWindowCreate)) return 1;

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace
}  // namespace tvl

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  try {
    return tvl::Run(instance);
  } catch (...) {
    return 1;
  }
}
