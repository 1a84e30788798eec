#pragma once
// The installer's page on the main window: title, logo, install button, agreement, the folded-out options, the
// progress bar and the finish or failure view, drawn by the UI layer. It reacts to clicks on itself and is the
// page the install job changes while it runs.

#include "base/bytes.h"
#include "installer/page/edit_host.h"
#include "installer/job/job_display.h"
#include "ui/controls/button/button.h"
#include "ui/controls/label/label.h"
#include "ui/controls/link/link.h"
#include "ui/controls/panel/panel.h"
#include "ui/controls/picture/picture.h"
#include "ui/controls/progress_bar/progress_bar.h"
#include "ui/controls/image_button/image_button.h"
#include "ui/scene/scene.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

namespace tvl {

class ResourcePack;

// What the page's clicks start beyond the page itself. The program's own run the job, start the product, show
// the agreement and end the process; tests give their own.
class PagePeers {
 public:
  virtual ~PagePeers() = default;
  // Installs into installDir, the folder the page hands over.
  virtual void runInstallJob(const std::string& installDir) = 0;
  // Starts the main program installed in installDir.
  virtual void launchMainProgram(const std::string& installDir) = 0;
  virtual void showAgreement(HWND owner) = 0;
  // Hides the installer's windows and ends the process.
  virtual void quit() = 0;
  // Hides the installer's windows; the process ends now when the report is done, else when it is.
  virtual void closeAfterReport() = 0;
  // The unpacked size of each file the carried archive holds.
  virtual const std::vector<std::uint64_t>& payloadFileSizes() = 0;
};

// The program's own peers.
PagePeers& ProgramPagePeers();

// The page's elements in their creation order.
struct PageElements {
  Scene scene;
  Panel optionsPanel;
  Picture logo;
  Label title;
  ImageButton installButtonA;
  ImageButton agreementBox;
  Label agreementCaption;
  Link agreementLink;
  Button optionsButton;
  ImageButton closeButton;
  ImageButton minimiseButton;
  ImageButton installButtonB;
  Button browseButton;
  Label folderCaption;
  Label requiredSpaceText;
  Label freeSpaceText;
  ImageButton desktopBox;
  Label desktopCaption;
  ImageButton quickLaunchBox;
  Label quickLaunchCaption;
  ProgressBar progressBar;
  Button finishButton;
  Button quitButton;
  Label failureText;
};

class InstallerPage final : public JobDisplay {
 public:
  explicit InstallerPage(PagePeers& peers);
  // Handlers are bound to this object, so it stays where it was made.
  InstallerPage(const InstallerPage&) = delete;
  InstallerPage& operator=(const InstallerPage&) = delete;
  ~InstallerPage() override;

  // Builds the page on the main window from its current size: elements 1 to 11, the click handlers, elements 12
  // to 24, with firstFolder as the install folder until the user changes it. Then registers the page with the
  // install job. images is the installer's own image pack and must outlive the page.
  void build(HWND window, const ResourcePack& images, std::string firstFolder);
  // build in two steps, so that the Welcome state can be on the screen before the elements it does not show
  // exist: buildWelcome does all but elements 12 to 24, buildHidden makes them, from the same size.
  void buildWelcome(HWND window, const ResourcePack& images, std::string firstFolder);
  void buildHidden();

  // The Scene's handler for window notification 3 (a click): acts on the first page element that matches.
  std::int32_t onPageClick(std::int32_t elementId, std::int32_t code, std::int32_t kind, std::int32_t argument);
  // Folds out the install options and shows the edit host window over them.
  void showOptions();
  // Leaves only the progress bar below the logo.
  void hideForInstall();
  // Every change of the folder box's text (code-page-936).
  void onFolderEdited(const std::string& text);
  // The shell's folder browser; a chosen folder goes into the folder box.
  void chooseFolder();

  // The page the install job changes.
  void setCloseButtonEnabled(bool enabled) override;
  int progressValue() override;
  void setProgressValue(int value) override;
  void hideProgressBar() override;
  void showFinishButton() override;
  void showFailureText() override;
  void showQuitButton() override;

  HWND window() const { return window_; }
  EditHost& editHost() { return editHost_; }
  // The install folder as the page holds it now.
  const std::string& installDir() const { return installDir_; }

  // The page's elements, for code that drives or checks the page from outside.
  PageElements& elements() { return elements_; }

 private:
  void buildUpperElements(int width, int height);
  void buildOptionElements(int width, int height);
  void buildEndElements(int width, int height);
  void toggleAgreement();
  // Flips the choice and gives the box the ticked or empty image.
  void toggleCheck(ImageButton& box, bool& choice);
  void setInstallButtonsDisabled(bool disabled);
  // Asks the folder's drive and shows the space texts and install buttons accordingly; true when the drive
  // answered with less free space than the payload takes there.
  bool showSpaceFor(const std::string& folder);
  void onInstallClicked();
  void onCloseClicked();
  // Moves the edit host window along with the page.
  static LRESULT CALLBACK PageWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);

  PagePeers& peers_;
  HWND window_ = nullptr;
  WNDPROC sceneProcedure_ = nullptr;
  const ResourcePack* images_ = nullptr;
  Bytes unticked_;
  Bytes ticked_;
  std::array<Bytes, 4> installImages_;
  int width_ = 0;
  int height_ = 0;
  // The install folder: the first one start-up chose, then what the user types or browses to. Handed to the
  // install job when the install starts and kept from then on, so that the launch after it starts the program in
  // the folder installed into.
  std::string installDir_;
  PageElements elements_;
  EditHost editHost_;
};

}  // namespace tvl
