#include "installer/installer_page.h"

#include "base/callback_guard.h"
#include "base/codepage.h"
#include "base/user_interface.h"
#include "installer/agreement_window.h"
#include "installer/close_installer.h"
#include "installer/core/folder_editing.h"
#include "installer/core/install_dir.h"
#include "installer/core/install_state.h"
#include "installer/core/installer_types.h"
#include "installer/default_install_dir.h"
#include "installer/free_space.h"
#include "installer/install_job.h"
#include "installer/system_integration.h"
#include "pack/resource_pack.h"
#include "ui/runtime/skin_pack.h"

namespace tvl {
namespace {

constexpr Argb kAccentGreen = 0xFF009A61;
constexpr Argb kWhite = 0xFFFFFFFF;
constexpr Argb kBlack = 0xFF000000;
constexpr Argb kCaptionGrey = ArgbFromColourValue(4342595);
constexpr Argb kOptionButtonGrey = ArgbFromColourValue(0x606060);
constexpr Argb kSpaceTextGrey = 0xFF404040;
constexpr Argb kLinkNormal = 0xFF14AD60;
constexpr Argb kLinkHover = ArgbFromColourValue(11493379);
constexpr Argb kLinkVisited = ArgbFromColourValue(13993761);

constexpr int kClickNotification = 3;
constexpr int kEmptyNotification = 6;
constexpr int kCheckBoxSize = 14;
constexpr int kInstallButtonWidth = 148;
constexpr int kInstallButtonHeight = 39;
constexpr int kEndButtonHeight = 45;
constexpr int kCaptionTextSize = 13;
constexpr int kTrimEllipsis = 3;
constexpr int kNoWrapNoClip = 0x5000;
constexpr int kClearTypeHint = 5;

constexpr wchar_t kPageProperty[] = L"TvlInstallerPage";

int Centred(int total, int width) { return (total - width) / 2; }

// Shows or hides each control in turn.
template <typename... Controls>
void SetShown(bool shown, Controls&... controls) {
  (controls.visible(shown), ...);
}

// A label of the page's caption look: grey text beside a check box.
LabelCreateArgs CheckCaption(int parent, int left, int top, const char16_t* text, int width) {
  LabelCreateArgs args;
  args.placement.parent = parent;
  args.placement.left = static_cast<float>(left);
  args.placement.top = static_cast<float>(top);
  args.placement.width = static_cast<float>(width);
  args.placement.height = 20;
  args.text = Cp936FromUtf16(text);
  args.textStyle.textColour = kCaptionGrey;
  args.textStyle.fontSize = kCaptionTextSize;
  args.textStyle.trimming = kTrimEllipsis;
  args.textStyle.formatFlags = kNoWrapNoClip;
  return args;
}

ImageButtonCreateArgs CheckBoxAt(int parent, int left, int top, ByteView image, bool visible) {
  ImageButtonCreateArgs args;
  args.placement.parent = parent;
  args.placement.left = static_cast<float>(left);
  args.placement.top = static_cast<float>(top);
  args.placement.width = kCheckBoxSize;
  args.placement.height = kCheckBoxSize;
  args.normalImage = image;
  args.visible = visible;
  return args;
}

ImageButtonCreateArgs InstallButtonAt(int parent, int left, int top, const std::array<Bytes, 4>& images,
                                      bool visible) {
  ImageButtonCreateArgs args;
  args.placement.parent = parent;
  args.placement.left = static_cast<float>(left);
  args.placement.top = static_cast<float>(top);
  args.placement.width = kInstallButtonWidth;
  args.placement.height = kInstallButtonHeight;
  args.normalImage = images[0];
  args.hoverImage = ByteView(images[1]);
  args.pressedImage = ByteView(images[2]);
  args.disabledImage = ByteView(images[3]);
  args.visible = visible;
  return args;
}

// A caption button of the skin: its three state images.
ImageButtonCreateArgs SkinButtonAt(int parent, int left, int top, const Bytes& normal, const Bytes& hover,
                                   const Bytes& pressed) {
  ImageButtonCreateArgs args;
  args.placement.parent = parent;
  args.placement.left = static_cast<float>(left);
  args.placement.top = static_cast<float>(top);
  args.placement.width = 32;
  args.placement.height = 28;
  args.normalImage = normal;
  args.hoverImage = ByteView(hover);
  args.pressedImage = ByteView(pressed);
  return args;
}

ButtonCreateArgs EndButtonAt(int parent, int left, int top, const char16_t* text) {
  ButtonCreateArgs args;
  args.placement.parent = parent;
  args.placement.left = static_cast<float>(left);
  args.placement.top = static_cast<float>(top);
  args.placement.width = kInstallButtonWidth;
  args.placement.height = kEndButtonHeight;
  args.text = Cp936FromUtf16(text);
  args.textStyle.fontSize = 14;
  args.visible = 0;
  return args;
}

const std::string& Caption() {
  static const std::string caption = Cp936FromUtf16(u"提示：");
  return caption;
}

class ProgramPeers final : public PagePeers {
 public:
  void runInstallJob() override { RunInstallJob(); }
  void launchMainProgram() override { LaunchMainProgram(); }
  void showAgreement(HWND owner) override { ShowAgreement(owner); }
  void quit() override { CloseInstaller(EndProcess::Yes); }
  void closeAfterReport() override { CloseInstallerAfterReport(); }
};

}  // namespace

PagePeers& ProgramPagePeers() {
  static ProgramPeers peers;
  return peers;
}

InstallerPage::InstallerPage(PagePeers& peers) : peers_(peers) {}

InstallerPage::~InstallerPage() {
  if (&CurrentInstallPage() == this) SetInstallPage(nullptr);
  if (window_ && ::IsWindow(window_) &&
      ::GetWindowLongPtrW(window_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&PageWindowProcedure)) {
    ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sceneProcedure_));
    ::RemovePropW(window_, kPageProperty);
  }
}

void InstallerPage::build(HWND window, const ResourcePack& images) {
  window_ = window;
  images_ = &images;
  RECT rect{};
  ::GetWindowRect(window, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;

  buildUpperElements(width, height);

  PageElements& e = elements_;
  e.scene.addNotificationHandler(kClickNotification, MakeBoundCallable(this, &InstallerPage::onPageClick));
  e.scene.addNotificationHandler(kEmptyNotification, MakeBoundCallable(4, [](const CallArguments&) { return 0; }));
  e.scene.setCaptionCallback(MakeBoundCallable(3, [](const CallArguments&) { return 0; }));

  Installer().install.installDir = DefaultInstallDir();

  buildOptionElements(width, height);
  buildEndElements(width, height);

  // On top of the Scene's procedure, so that a close request is judged before the Scene frees the page.
  ::SetPropW(window, kPageProperty, this);
  sceneProcedure_ = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PageWindowProcedure)));
  SetInstallPage(this);
}

void InstallerPage::buildUpperElements(int width, int height) {
  PageElements& e = elements_;
  InstallOptions& install = Installer().install;

  SceneCreateArgs sceneArgs;
  sceneArgs.window = window_;
  sceneArgs.backgroundColour = kAccentGreen;
  sceneArgs.frameKind = frame_kind::kRightAngle;
  sceneArgs.layered = 1;
  const int root = e.scene.create(sceneArgs);

  PanelCreateArgs panel;
  panel.placement.parent = root;
  panel.placement.left = 9;
  panel.placement.top = height - 109;
  panel.placement.width = width - 17;
  panel.placement.height = 100;
  panel.fillColour = kWhite;
  e.optionsPanel.create(panel);

  Bytes logo = images_->GetResource("InstallLogo");
  PictureCreateArgs logoArgs;
  logoArgs.placement.parent = root;
  logoArgs.placement.left = static_cast<float>(Centred(width, 380));
  logoArgs.placement.top = 95;
  logoArgs.placement.width = 380;
  logoArgs.placement.height = 77;
  logoArgs.imageBytes = ByteView(logo);
  e.logo.create(logoArgs);

  LabelCreateArgs titleArgs;
  titleArgs.placement.parent = root;
  titleArgs.placement.left = 12;
  titleArgs.placement.top = 10;
  titleArgs.placement.width = 215;
  titleArgs.placement.height = 22;
  titleArgs.text = Cp936FromUtf16(u"塔沃拉软件助手 2.8 安装程序");
  titleArgs.textStyle.textColour = kWhite;
  titleArgs.renderingHint = kClearTypeHint;
  titleArgs.mouseTransparent = 1;
  titleArgs.textBackground = kAccentGreen;
  e.title.create(titleArgs);

  constexpr std::array<std::string_view, 4> kInstallImageNames = {"InstallButton1", "InstallButton2", "InstallButton3",
                                                                   "InstallButton4"};
  for (std::size_t i = 0; i < installImages_.size(); ++i) installImages_[i] = images_->GetResource(kInstallImageNames[i]);
  e.installButtonA.create(InstallButtonAt(root, Centred(width, kInstallButtonWidth), height - 90, installImages_, true));

  unticked_ = images_->GetResource("Select1");
  ticked_ = images_->GetResource("Select2");
  e.agreementBox.create(CheckBoxAt(root, 15, height - 32, ticked_, true));
  install.agreementAccepted = true;

  LabelCreateArgs caption = CheckCaption(root, e.agreementBox.left() + e.agreementBox.width() + 2,
                                         e.agreementBox.top() - 2, u"已阅读并接受", 85);
  caption.renderingHint = kClearTypeHint;
  caption.textBackground = kWhite;
  e.agreementCaption.create(caption);

  LinkCreateArgs link;
  link.placement.parent = root;
  link.placement.left = static_cast<float>(e.agreementCaption.left() + e.agreementCaption.width() - 2);
  link.placement.top = static_cast<float>(e.agreementCaption.top());
  link.placement.width = 85;
  link.placement.height = 20;
  link.text = Cp936FromUtf16(u"用户协议");
  link.textStyle.textColour = kLinkNormal;
  link.hoverColour = kLinkHover;
  link.visitedColour = kLinkVisited;
  link.renderingHint = kClearTypeHint;
  link.textBackground = kWhite;
  e.agreementLink.create(link);
  e.agreementLink.setNoOpen(1);

  ButtonCreateArgs options;
  options.placement.parent = root;
  options.placement.left = static_cast<float>(width - 85);
  options.placement.top = static_cast<float>(height - 38);
  options.placement.width = 70;
  options.placement.height = 22;
  options.style = button_style::kDefaultAlike;
  options.text = Cp936FromUtf16(u"安装选项");
  options.textStyle.textColour = kOptionButtonGrey;
  e.optionsButton.create(options);

  const ResourcePack& skin = SkinPack();
  e.closeButton.create(SkinButtonAt(root, width - 41, 9, skin.GetResource(Cp936FromUtf16(u"关闭按钮_VadidadUZ_资源_1")),
                                    skin.GetResource(Cp936FromUtf16(u"关闭按钮_VadidadUZ_资源_2")),
                                    skin.GetResource(Cp936FromUtf16(u"关闭按钮_VadidadUZ_资源_3"))));
  e.minimiseButton.create(SkinButtonAt(root, e.closeButton.left() - 30, e.closeButton.top(),
                                       skin.GetResource(Cp936FromUtf16(u"最小化_VadidadUZ_资源_1")),
                                       skin.GetResource(Cp936FromUtf16(u"最小化_VadidadUZ_资源_2")),
                                       skin.GetResource(Cp936FromUtf16(u"最小化_VadidadUZ_资源_3"))));
}

void InstallerPage::buildOptionElements(int width, int height) {
  PageElements& e = elements_;
  InstallOptions& install = Installer().install;
  const int root = e.scene.rootElementId();

  e.installButtonB.create(InstallButtonAt(root, Centred(width, kInstallButtonWidth), height - 59, installImages_, false));

  // On the folder row, like the folder caption and the edit host window: the row moves with the window's height.
  ButtonCreateArgs browse;
  browse.placement.parent = root;
  browse.placement.left = static_cast<float>(width - 62);
  browse.placement.top = static_cast<float>(height - 93);
  browse.placement.width = 48;
  browse.placement.height = 22;
  browse.text = Cp936FromUtf16(u"浏览");
  browse.textStyle.textColour = kBlack;
  browse.textStyle.alignment = label_alignment::kCentreBoth;
  browse.visible = 0;
  e.browseButton.create(browse);

  LabelCreateArgs folder;
  folder.placement.parent = root;
  folder.placement.left = 15;
  folder.placement.top = static_cast<float>(height - 92);
  folder.placement.width = 100;
  folder.placement.height = 22;
  folder.text = Cp936FromUtf16(u"安装目录");
  folder.textStyle.textColour = kAccentGreen;
  folder.textStyle.fontSize = kCaptionTextSize;
  folder.renderingHint = kClearTypeHint;
  folder.mouseTransparent = 1;
  folder.textBackground = kWhite;
  folder.visible = 0;
  e.folderCaption.create(folder);

  LabelCreateArgs space;
  space.placement.parent = root;
  space.placement.left = 15;
  space.placement.top = static_cast<float>(height - 60);
  space.placement.width = 130;
  space.placement.height = 22;
  space.textStyle.textColour = kSpaceTextGrey;
  space.textStyle.fontSize = 12;
  space.textStyle.trimming = kTrimEllipsis;
  space.textStyle.formatFlags = kNoWrapNoClip;
  space.mouseTransparent = 1;
  space.visible = 0;
  e.requiredSpaceText.create(space);
  space.placement.left = static_cast<float>(e.requiredSpaceText.left());
  space.placement.top = static_cast<float>(e.requiredSpaceText.top() + e.requiredSpaceText.height());
  e.freeSpaceText.create(space);

  const int boxLeft = width - 120;
  const int folderBottom = e.folderCaption.top() + e.folderCaption.height();
  e.desktopBox.create(CheckBoxAt(root, boxLeft, folderBottom + 13, ticked_, false));
  install.desktopShortcut = true;
  LabelCreateArgs desktop = CheckCaption(root, e.desktopBox.left() + e.desktopBox.width() + 2,
                                         e.desktopBox.top() - 2, u"桌面快捷图标", 100);
  desktop.visible = 0;
  e.desktopCaption.create(desktop);

  e.quickLaunchBox.create(CheckBoxAt(root, e.desktopBox.left(), folderBottom + 36, ticked_, false));
  install.quickLaunch = true;
  LabelCreateArgs quickLaunch = CheckCaption(root, e.quickLaunchBox.left() + e.quickLaunchBox.width() + 2,
                                             e.quickLaunchBox.top() - 2, u"快速启动图标", 100);
  quickLaunch.visible = 0;
  e.quickLaunchCaption.create(quickLaunch);
}

void InstallerPage::buildEndElements(int width, int height) {
  PageElements& e = elements_;
  const int root = e.scene.rootElementId();

  ProgressBarCreateArgs bar;
  bar.placement.parent = root;
  bar.placement.left = 20;
  bar.placement.top = static_cast<float>(height - 70);
  bar.placement.width = static_cast<float>(width - 40);
  bar.placement.height = 20;
  bar.minimum = 0;
  bar.maximum = 100;
  bar.value = 0;
  bar.backgroundImage = images_->GetResource("ProgressBkg");
  bar.valueImage = images_->GetResource("progress_fore");
  bar.margins = FloatMargins{5, 5, 5, 5};
  bar.showText = false;
  bar.visible = 0;
  e.progressBar.create(bar);

  const int endLeft = Centred(width, kInstallButtonWidth);
  e.finishButton.create(EndButtonAt(root, endLeft, height - 90, u"立即体验"));
  e.quitButton.create(EndButtonAt(root, endLeft, height - 85, u"关闭"));

  LabelCreateArgs failure;
  failure.placement.parent = root;
  failure.placement.left = 10;
  failure.placement.top = static_cast<float>(e.finishButton.top() - 60);
  failure.placement.width = static_cast<float>(width - 20);
  failure.placement.height = 28;
  failure.text = InstallFailureText();
  failure.textStyle.textColour = kWhite;
  failure.textStyle.fontSize = 15;
  failure.textStyle.alignment = label_alignment::kCentre;
  failure.renderingHint = kClearTypeHint;
  failure.mouseTransparent = 1;
  failure.textBackground = kAccentGreen;
  failure.visible = 0;
  e.failureText.create(failure);
}

std::int32_t InstallerPage::onPageClick(std::int32_t elementId, std::int32_t, std::int32_t, std::int32_t) {
  PageElements& e = elements_;
  InstallOptions& install = Installer().install;
  auto is = [elementId](int id) { return id != 0 && id == elementId; };

  if (is(e.agreementBox.elementId()) || is(e.agreementCaption.elementId())) {
    toggleAgreement();
  } else if (is(e.desktopBox.elementId()) || is(e.desktopCaption.elementId())) {
    toggleCheck(e.desktopBox, install.desktopShortcut);
  } else if (is(e.quickLaunchBox.elementId()) || is(e.quickLaunchCaption.elementId())) {
    toggleCheck(e.quickLaunchBox, install.quickLaunch);
  } else if (is(e.minimiseButton.elementId())) {
    // Through the system command, so that the window binding knows the window is minimised.
    ::SendMessageW(window_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  } else if (is(e.closeButton.elementId())) {
    onCloseClicked();
  } else if (is(e.browseButton.elementId())) {
    chooseFolder();
  } else if (is(e.optionsButton.elementId())) {
    e.optionsButton.disabled(1);
    showOptions();
  } else if (is(e.agreementLink.elementId())) {
    peers_.showAgreement(window_);
  } else if (is(e.installButtonA.elementId()) || is(e.installButtonB.elementId())) {
    onInstallClicked();
  } else if (is(e.quitButton.elementId())) {
    peers_.quit();
  } else if (is(e.finishButton.elementId())) {
    peers_.launchMainProgram();
  }
  return 0;
}

void InstallerPage::toggleCheck(ImageButton& box, bool& choice) {
  choice = !choice;
  ImageButtonSetImagesArgs images;
  images.normalImage = choice ? ticked_ : unticked_;
  images.repaintNow = true;
  box.setImages(images);
}

void InstallerPage::toggleAgreement() {
  bool& accepted = Installer().install.agreementAccepted;
  toggleCheck(elements_.agreementBox, accepted);
  elements_.installButtonA.disabled(accepted ? 0 : 1);
  elements_.optionsButton.disabled(accepted ? 0 : 1);
}

void InstallerPage::setInstallButtonsDisabled(bool disabled) {
  elements_.installButtonA.disabled(disabled ? 1 : 0);
  elements_.installButtonB.disabled(disabled ? 1 : 0);
}

void InstallerPage::onCloseClicked() {
  const InstallState& state = CurrentInstallState();
  if (state.installing) return;
  if (state.installDone) {
    peers_.closeAfterReport();
    return;
  }
  static const std::string question = Cp936FromUtf16(u"你确定要退出塔沃拉软件助手安装程序吗？");
  if (Ui().showMessage(question, Caption(), box::kOkCancel | box::kIconInformation, window_) == box::kAnswerOk) {
    peers_.quit();
  }
}

void InstallerPage::onInstallClicked() {
  if (CurrentInstallState().installing || CurrentInstallState().installDone) return;
  std::string& installDir = Installer().install.installDir;
  const std::string before = installDir;
  InstallDirCheck check = CheckInstallDir(installDir);
  if (!check.accepted) {
    // The folder box shows where the next attempt goes; a folder left as it was stays as the user typed it, where
    // the box still has the characters the program's text could not hold.
    if (editHost_.window() && installDir != before) editHost_.setText(installDir);
    Ui().showMessage(check.message, Caption(), box::kOk | box::kIconInformation, window_);
    return;
  }
  hideForInstall();
  peers_.runInstallJob();
}

void InstallerPage::showOptions() {
  PageElements& e = elements_;
  SetShown(false, e.agreementCaption, e.agreementLink, e.agreementBox);
  SetShown(true, e.installButtonB, e.browseButton, e.folderCaption);
  SetShown(false, e.installButtonA, e.optionsButton);
  SetShown(true, e.desktopBox, e.desktopCaption, e.quickLaunchBox, e.quickLaunchCaption, e.requiredSpaceText,
           e.freeSpaceText);
  editHost_.show(window_, Installer().install.installDir,
                 [this](const std::string& text) { onFolderEdited(text); });
}

void InstallerPage::hideForInstall() {
  PageElements& e = elements_;
  SetShown(false, e.installButtonA, e.agreementCaption, e.agreementLink, e.optionsButton, e.agreementBox,
           e.installButtonB, e.browseButton, e.folderCaption, e.desktopBox, e.desktopCaption, e.quickLaunchBox,
           e.quickLaunchCaption, e.requiredSpaceText, e.freeSpaceText);
  editHost_.hide();
  e.progressBar.visible(true);
}

void InstallerPage::onFolderEdited(const std::string& text) {
  if (text.empty()) return;
  Installer().install.installDir = text;
  const std::string free = FreeSpaceText(DriveOfFolder(text));
  setInstallButtonsDisabled(free == "0");
  elements_.requiredSpaceText.setText(RequiredSpaceText(), Label::Repaint::Later);
  elements_.freeSpaceText.setText(FreeSpaceCaption(free), Label::Repaint::Later);
}

void InstallerPage::chooseFolder() {
  static const std::string prompt = Cp936FromUtf16(u"请选择安装目录");
  std::string folder = FolderFromBrowsedChoice(Ui().chooseFolder(prompt, window_));
  if (folder.empty()) return;
  // A chosen folder whose name code page 936 cannot hold is refused at once rather than shown with '?' in it.
  // The choice is never a drive root ("\tarvola" was added), so only its characters can be refused.
  std::string checked = folder;
  if (InstallDirCheck check = CheckInstallDir(checked); !check.accepted) {
    Ui().showMessage(check.message, Caption(), box::kOk | box::kIconInformation, window_);
    return;
  }
  editHost_.setText(folder);
}

void InstallerPage::setCloseButtonEnabled(bool enabled) { elements_.closeButton.disabled(enabled ? 0 : 1); }

int InstallerPage::progressValue() { return elements_.progressBar.value(); }

void InstallerPage::setProgressValue(int value) { elements_.progressBar.setValue(value); }

void InstallerPage::hideProgressBar() { elements_.progressBar.visible(false); }

void InstallerPage::showFinishButton() { elements_.finishButton.visible(true); }

void InstallerPage::showFailureText() { elements_.failureText.visible(true); }

void InstallerPage::showQuitButton() { elements_.quitButton.visible(true); }

LRESULT InstallerPage::handleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE: {
      const InstallState& state = CurrentInstallState();
      // The job cannot be abandoned halfway, and the Scene would free the page under it.
      if (state.installing) return 0;
      // Installed: like the close button, so that the report is not cut off.
      if (state.installDone) {
        peers_.closeAfterReport();
        return 0;
      }
      break;
    }
    case WM_MOVE:
      editHost_.place();
      break;
    default:
      break;
  }
  return ::CallWindowProcW(sceneProcedure_, window_, message, wParam, lParam);
}

LRESULT CALLBACK InstallerPage::PageWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* page = static_cast<InstallerPage*>(::GetPropW(window, kPageProperty));
  if (!page) return ::DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    WNDPROC next = page->sceneProcedure_;
    ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(next));
    ::RemovePropW(window, kPageProperty);
    page->window_ = nullptr;
    return ::CallWindowProcW(next, window, message, wParam, lParam);
  }
  // Read before the handler runs: the fallback must not touch a page the handler may have let go.
  const WNDPROC next = page->sceneProcedure_;
  return GuardCallback(
      "the installer page's window procedure", [&] { return page->handleWindowMessage(message, wParam, lParam); },
      [&] { return ::CallWindowProcW(next, window, message, wParam, lParam); });
}

}  // namespace tvl
