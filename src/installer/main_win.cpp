// The installer's entry: start-up in its fixed order, then the message loop.

#include "installer/core/command_line.h"
#include "installer/core/distribution_tags.h"
#include "installer/core/installer_types.h"
#include "installer/default_install_dir.h"
#include "installer/embedded_data.h"
#include "installer/install_job.h"
#include "installer/installer_page.h"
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

// In silent mode nothing of the page is ever shown, so only what the silent job needs is made: no font choice,
// no image pack, no elements. The job's page changes go to the page that is not there.
void BuildSilentRun() {
  Installer().install.installDir = DefaultInstallDir();
  RunInstallJob();
  // The worker exists to run while a page is shown; here it starts once the product is in place (the report
  // waits for it), so its systeminfo child does not compete with the unpacking.
  StartOsNameWorker();
}

void BuildInstallerPage(InstallerPage& page, HWND window) {
  ChooseUiDefaultFont();
  // A pack that does not load leaves the page without its pictures; it is built anyway.
  LoadEmbeddedPack(InstallerImagePack(), EmbeddedData::InstallerImagePack);
  page.build(window, InstallerImagePack());
  StartOsNameWorker();
  ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  TrimWorkingSet();
  ::ShowWindow(window, SW_SHOW);
}

// The run mode and tags are fixed here, before any worker thread exists.
void OnMainWindowCreate(InstallerPage& page, HWND window) {
  InstallerContext& run = Installer();
  StartupReading reading = ReadCommandLine(OwnCommandLine());
  run.startup = reading.options;
  if (reading.startSilentTimer) StartMainTimer(MainTimer::Silent, kSilentTimerMilliseconds);
  run.tags = DistributionTagsFromFileName(OwnFileName());
  if (run.startup.silent) {
    BuildSilentRun();
  } else {
    BuildInstallerPage(page, window);
  }
}

int Run(HINSTANCE instance) {
  // The UI runtime first: GDI+ must be up before any image is decoded, and must outlive the message loop.
  GdiplusState gdiplus;
  SetUiDefaultFontName(SongTiFontName());
  // A skin pack that does not load leaves the controls without their images; start-up goes on.
  LoadEmbeddedPack(SkinPack(), EmbeddedData::SkinPack);
  BuildDefaultHexKey();
  // After GDI+, so that the page's controls are gone before it shuts down.
  InstallerPage page(ProgramPagePeers());
  if (!CreateMainWindow(instance, [&page](HWND window) { OnMainWindowCreate(page, window); })) return 1;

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
