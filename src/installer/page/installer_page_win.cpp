#include "installer/page/installer_page.h"

#include "base/callback_guard.h"
#include "base/codepage.h"
#include "base/user_interface.h"
#include "installer/page/agreement_window.h"
#include "installer/program/close_installer.h"
#include "installer/core/folder_editing.h"
#include "installer/core/install_dir.h"
#include "installer/core/install_state.h"
#include "installer/core/installer_types.h"
#include "installer/core/payload_size.h"
#include "installer/page/drive_space.h"
#include "installer/program/embedded_data.h"
#include "installer/job/install_job.h"
#include "installer/system/system_integration.h"
#include "installer/job/unpack_archive.h"
#include "pack/resource_pack.h"
#include "ui/runtime/element_core.h"
#include "ui/runtime/skin_pack.h"

#include <string>
#include <utility>

namespace tvl {
namespace {

constexpr Argb kAccentGreen = 0xFF009A61;
constexpr Argb kWhite = 0xFFFFFFFF;
constexpr Argb kBlack = 0xFF000000;
constexpr Argb kCaptionGrey = ArgbFromColourValue(4342595);
constexpr Argb kOptionButtonGrey = ArgbFromColourValue(0x606060);
constexpr Argb kSpaceTextGrey = 0xFF404040;
constexpr Argb kNotEnoughSpaceRed = 0xFFD0021B;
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
// Posted to the page when a drive answers after the page stopped waiting for it.
constexpr UINT kDriveAnsweredMessage = WM_APP + 26;

// The keyboard's order through the page, following its layout state by state: Welcome, Options, Finished, Failed.
namespace focus_order {
constexpr int kInstallA = 1;
constexpr int kAgreementBox = 2;
constexpr int kAgreementLink = 3;
constexpr int kOptions = 4;
constexpr int kFolderBox = 5;
constexpr int kBrowse = 6;
constexpr int kDesktopBox = 7;
constexpr int kQuickLaunchBox = 8;
constexpr int kInstallB = 9;
constexpr int kFinish = 10;
constexpr int kQuit = 11;
}  // namespace focus_order

void SetKeys(int id, int order, ElementRole role, bool isDefault = false) {
  SetKeyboardAccess(id, {.focusOrder = order, .role = role, .isDefault = isDefault});
}

// What a screen reader reads for an element the keyboard does not visit, and the words of one that shows none.
void SetReadAs(int id, ElementRole role, std::u16string_view name = {}) {
  SetAccessibleRole(id, role);
  if (!name.empty()) SetAccessibleName(id, name);
}

// The words the install buttons show as a picture.
constexpr char16_t kInstallWords[] = u"立即安装";

int Centred(int total, int width) { return (total - width) / 2; }

// Shows or hides each control in turn.
template <typename... Controls>
void SetShown(bool shown, Controls&... controls) {
  (controls.visible(shown), ...);
}

// The page lays its elements out in whole pixels, each with its size.
struct At {
  int parent;
  int left;
  int top;
  int width;
  int height;

  template <typename Extent>
  operator Placement<Extent>() const {
    return {parent, static_cast<float>(left), static_cast<float>(top), static_cast<float>(width),
            static_cast<float>(height)};
  }
};

// A label of the page's caption look: grey text beside a check box, 2 pixels right of it and 2 above its top.
LabelCreateArgs CheckCaption(int parent, ImageButton& box, int width, const char16_t* text) {
  return {.placement = At{parent, box.left() + box.width() + 2, box.top() - 2, width, 20},
          .text = Cp936FromUtf16(text),
          .textStyle = {.textColour = kCaptionGrey, .fontSize = kCaptionTextSize, .trimming = kTrimEllipsis,
                        .formatFlags = kNoWrapNoClip}};
}

ImageButtonCreateArgs CheckBoxAt(int parent, int left, int top, ByteView image, bool visible) {
  return {.placement = At{parent, left, top, kCheckBoxSize, kCheckBoxSize}, .normalImage = image, .visible = visible};
}

ImageButtonCreateArgs InstallButtonAt(int parent, int left, int top, const std::array<Bytes, 4>& images,
                                      bool visible) {
  return {.placement = At{parent, left, top, kInstallButtonWidth, kInstallButtonHeight},
          .normalImage = images[0],
          .hoverImage = ByteView(images[1]),
          .pressedImage = ByteView(images[2]),
          .disabledImage = ByteView(images[3]),
          .visible = visible};
}

// A caption button of the skin: its three state images.
ImageButtonCreateArgs SkinButtonAt(int parent, int left, int top, const Bytes& normal, const Bytes& hover,
                                   const Bytes& pressed) {
  return {.placement = At{parent, left, top, 32, 28},
          .normalImage = normal,
          .hoverImage = ByteView(hover),
          .pressedImage = ByteView(pressed)};
}

ButtonCreateArgs EndButtonAt(int parent, int left, int top, const char16_t* text) {
  return {.placement = At{parent, left, top, kInstallButtonWidth, kEndButtonHeight},
          .text = Cp936FromUtf16(text),
          .textStyle = {.fontSize = 14},
          .visible = 0};
}

const std::string& Caption() {
  static const std::string caption = Cp936FromUtf16(u"提示：");
  return caption;
}

class SystemPagePeers final : public PagePeers {
 public:
  void runInstallJob(const std::string& installDir) override { RunInstallJob(installDir); }
  void launchMainProgram(const std::string& installDir) override { LaunchMainProgram(installDir); }
  void showAgreement(HWND owner) override { ShowAgreement(owner); }
  void quit() override { CloseInstaller(EndProcess::Yes, HideWindows::Yes, 0, "the user left the installer"); }
  void closeAfterReport() override { CloseInstallerAfterReport(); }
  const std::vector<std::uint64_t>& payloadFileSizes() override {
    // A damaged archive counts as nothing here; the install job refuses it.
    static const std::vector<std::uint64_t> sizes =
        ArchiveFileSizes(EmbeddedBytes(EmbeddedData::Payload)).value_or(std::vector<std::uint64_t>{});
    return sizes;
  }
};

}  // namespace

PagePeers& ProgramPagePeers() {
  static SystemPagePeers peers;
  return peers;
}

InstallerPage::InstallerPage(PagePeers& peers) : peers_(peers) {}

InstallerPage::~InstallerPage() {
  if (&CurrentJobDisplay() == this) SetJobDisplay(nullptr);
  if (window_ && ::IsWindow(window_) &&
      ::GetWindowLongPtrW(window_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&PageWindowProcedure)) {
    ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sceneProcedure_));
    ::RemovePropW(window_, kPageProperty);
  }
}

void InstallerPage::build(HWND window, const ResourcePack& images, std::string firstFolder) {
  buildWelcome(window, images, std::move(firstFolder));
  buildHidden();
}

void InstallerPage::buildWelcome(HWND window, const ResourcePack& images, std::string firstFolder) {
  window_ = window;
  images_ = &images;
  installDir_ = std::move(firstFolder);
  RECT rect{};
  ::GetWindowRect(window, &rect);
  width_ = rect.right - rect.left;
  height_ = rect.bottom - rect.top;

  {
    // The buttons' other looks are decoded with the hidden elements, once the page is on the screen.
    const DeferredButtonImages deferred;
    buildUpperElements(width_, height_);
  }

  PageElements& e = elements_;
  e.scene.addNotificationHandler(kClickNotification, MakeBoundCallable(this, &InstallerPage::onPageClick));
  e.scene.addNotificationHandler(kEmptyNotification, MakeBoundCallable(4, [](const CallArguments&) { return 0; }));
  e.scene.setCaptionCallback(MakeBoundCallable(3, [](const CallArguments&) { return 0; }));

  // On top of the Scene's procedure, so that a close request is judged before the Scene frees the page.
  ::SetPropW(window, kPageProperty, this);
  sceneProcedure_ = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PageWindowProcedure)));
  SetJobDisplay(this);
}

void InstallerPage::buildHidden() {
  if (window_ == nullptr) return;
  buildOptionElements(width_, height_);
  buildEndElements(width_, height_);
  DecodeDeferredButtonImages();
}

void InstallerPage::buildUpperElements(int width, int height) {
  PageElements& e = elements_;
  InstallOptions& install = Installer().install;

  const int root = e.scene.create(
      {.window = window_, .backgroundColour = kAccentGreen, .frameKind = frame_kind::kRightAngle, .layered = 1});
  e.optionsPanel.create({.placement = At{root, 9, height - 109, width - 17, 100}, .fillColour = kWhite});
  const Bytes logo = images_->GetResource("InstallLogo");
  e.logo.create({.placement = At{root, Centred(width, 380), 95, 380, 77}, .imageBytes = ByteView(logo)});
  e.title.create({.placement = At{root, 12, 10, 215, 22},
                  .text = Cp936FromUtf16(u"塔沃拉软件助手 2.8 安装程序"),
                  .textStyle = {.textColour = kWhite},
                  .renderingHint = kClearTypeHint,
                  .mouseTransparent = 1,
                  .textBackground = kAccentGreen});

  constexpr std::array<std::string_view, 4> kInstallImageNames = {"InstallButton1", "InstallButton2", "InstallButton3",
                                                                   "InstallButton4"};
  for (std::size_t i = 0; i < installImages_.size(); ++i) installImages_[i] = images_->GetResource(kInstallImageNames[i]);
  e.installButtonA.create(InstallButtonAt(root, Centred(width, kInstallButtonWidth), height - 90, installImages_, true));

  unticked_ = images_->GetResource("Select1");
  ticked_ = images_->GetResource("Select2");
  e.agreementBox.create(CheckBoxAt(root, 15, height - 32, ticked_, true));
  install.agreementAccepted = true;

  LabelCreateArgs caption = CheckCaption(root, e.agreementBox, 85, u"已阅读并接受");
  caption.renderingHint = kClearTypeHint;
  caption.textBackground = kWhite;
  e.agreementCaption.create(caption);

  // The link goes on where the caption's text ends.
  Label& accepted = e.agreementCaption;
  e.agreementLink.create({.placement = At{root, accepted.left() + accepted.width() - 2, accepted.top(), 85, 20},
                          .text = Cp936FromUtf16(u"用户协议"),
                          .hoverColour = kLinkHover,
                          .visitedColour = kLinkVisited,
                          .textStyle = {.textColour = kLinkNormal},
                          .renderingHint = kClearTypeHint,
                          .textBackground = kWhite});
  e.agreementLink.setNoOpen(1);

  e.optionsButton.create({.placement = At{root, width - 85, height - 38, 70, 22},
                          .style = button_style::kDefaultAlike,
                          .text = Cp936FromUtf16(u"安装选项"),
                          .textStyle = {.textColour = kOptionButtonGrey}});

  SetKeys(e.installButtonA.elementId(), focus_order::kInstallA, ElementRole::PushButton, true);
  SetKeys(e.agreementBox.elementId(), focus_order::kAgreementBox, ElementRole::CheckButton);
  SetKeys(e.agreementLink.elementId(), focus_order::kAgreementLink, ElementRole::Link);
  SetKeys(e.optionsButton.elementId(), focus_order::kOptions, ElementRole::PushButton);
  SetAccessibleName(e.installButtonA.elementId(), kInstallWords);
  SetAccessibleName(e.agreementBox.elementId(), u"已阅读并接受");
  SetChecked(e.agreementBox.elementId(), 1);
  SetReadAs(e.title.elementId(), ElementRole::StaticText);

  const ResourcePack& skin = SkinPack();
  e.closeButton.create(SkinButtonAt(root, width - 41, 9, skin.GetResource(Cp936FromUtf16(u"关闭按钮_VadidadUZ_资源_1")),
                                    skin.GetResource(Cp936FromUtf16(u"关闭按钮_VadidadUZ_资源_2")),
                                    skin.GetResource(Cp936FromUtf16(u"关闭按钮_VadidadUZ_资源_3"))));
  e.minimiseButton.create(SkinButtonAt(root, e.closeButton.left() - 30, e.closeButton.top(),
                                       skin.GetResource(Cp936FromUtf16(u"最小化_VadidadUZ_资源_1")),
                                       skin.GetResource(Cp936FromUtf16(u"最小化_VadidadUZ_资源_2")),
                                       skin.GetResource(Cp936FromUtf16(u"最小化_VadidadUZ_资源_3"))));
  SetReadAs(e.closeButton.elementId(), ElementRole::PushButton, u"关闭");
  SetReadAs(e.minimiseButton.elementId(), ElementRole::PushButton, u"最小化");
}

void InstallerPage::buildOptionElements(int width, int height) {
  PageElements& e = elements_;
  InstallOptions& install = Installer().install;
  const int root = e.scene.rootElementId();

  e.installButtonB.create(InstallButtonAt(root, Centred(width, kInstallButtonWidth), height - 59, installImages_, false));

  // On the folder row, like the folder caption and the edit host window: the row moves with the window's height.
  e.browseButton.create({.placement = At{root, width - 62, height - 93, 48, 22},
                         .text = Cp936FromUtf16(u"浏览"),
                         .textStyle = {.textColour = kBlack, .alignment = label_alignment::kCentreBoth},
                         .visible = 0});
  e.folderCaption.create({.placement = At{root, 15, height - 92, 100, 22},
                          .text = Cp936FromUtf16(u"安装目录"),
                          .textStyle = {.textColour = kAccentGreen, .fontSize = kCaptionTextSize},
                          .renderingHint = kClearTypeHint,
                          .mouseTransparent = 1,
                          .textBackground = kWhite,
                          .visible = 0});

  // The two space texts, one below the other; their texts come with the folder.
  LabelCreateArgs space = {.placement = At{root, 15, height - 60, 130, 22},
                           .textStyle = {.textColour = kSpaceTextGrey, .fontSize = 12, .trimming = kTrimEllipsis,
                                         .formatFlags = kNoWrapNoClip},
                           .mouseTransparent = 1,
                           .visible = 0};
  e.requiredSpaceText.create(space);
  Label& required = e.requiredSpaceText;
  space.placement = At{root, required.left(), required.top() + required.height(), 130, 22};
  e.freeSpaceText.create(space);

  const int boxLeft = width - 120;
  const int folderBottom = e.folderCaption.top() + e.folderCaption.height();
  e.desktopBox.create(CheckBoxAt(root, boxLeft, folderBottom + 13, ticked_, false));
  install.desktopShortcut = true;
  LabelCreateArgs desktop = CheckCaption(root, e.desktopBox, 100, u"桌面快捷图标");
  desktop.visible = 0;
  e.desktopCaption.create(desktop);

  e.quickLaunchBox.create(CheckBoxAt(root, e.desktopBox.left(), folderBottom + 36, ticked_, false));
  install.quickLaunch = true;
  LabelCreateArgs quickLaunch = CheckCaption(root, e.quickLaunchBox, 100, u"快速启动图标");
  quickLaunch.visible = 0;
  e.quickLaunchCaption.create(quickLaunch);

  // The folder caption stands for the folder box, whose window comes with the options.
  SetKeys(e.folderCaption.elementId(), focus_order::kFolderBox, ElementRole::EditableText);
  SetKeys(e.browseButton.elementId(), focus_order::kBrowse, ElementRole::PushButton);
  SetKeys(e.desktopBox.elementId(), focus_order::kDesktopBox, ElementRole::CheckButton);
  SetKeys(e.quickLaunchBox.elementId(), focus_order::kQuickLaunchBox, ElementRole::CheckButton);
  SetKeys(e.installButtonB.elementId(), focus_order::kInstallB, ElementRole::PushButton, true);
  SetAccessibleName(e.installButtonB.elementId(), kInstallWords);
  SetAccessibleName(e.desktopBox.elementId(), u"桌面快捷图标");
  SetChecked(e.desktopBox.elementId(), 1);
  SetAccessibleName(e.quickLaunchBox.elementId(), u"快速启动图标");
  SetChecked(e.quickLaunchBox.elementId(), 1);
  SetReadAs(e.requiredSpaceText.elementId(), ElementRole::StaticText);
  SetReadAs(e.freeSpaceText.elementId(), ElementRole::StaticText);
}

void InstallerPage::buildEndElements(int width, int height) {
  PageElements& e = elements_;
  const int root = e.scene.rootElementId();

  e.progressBar.create({.placement = At{root, 20, height - 70, width - 40, 20},
                        .minimum = 0,
                        .maximum = 100,
                        .value = 0,
                        .backgroundImage = images_->GetResource("ProgressBkg"),
                        .valueImage = images_->GetResource("progress_fore"),
                        .margins = FloatMargins{5, 5, 5, 5},
                        .showText = false,
                        .visible = 0});

  const int endLeft = Centred(width, kInstallButtonWidth);
  e.finishButton.create(EndButtonAt(root, endLeft, height - 90, u"立即体验"));
  e.quitButton.create(EndButtonAt(root, endLeft, height - 85, u"关闭"));

  e.failureText.create({.placement = At{root, 10, e.finishButton.top() - 60, width - 20, 28},
                        .text = InstallFailureText(),
                        .textStyle = {.textColour = kWhite, .fontSize = 15, .alignment = label_alignment::kCentre},
                        .renderingHint = kClearTypeHint,
                        .mouseTransparent = 1,
                        .textBackground = kAccentGreen,
                        .visible = 0});

  SetKeys(e.finishButton.elementId(), focus_order::kFinish, ElementRole::PushButton, true);
  SetKeys(e.quitButton.elementId(), focus_order::kQuit, ElementRole::PushButton);
  SetAccessibleName(e.progressBar.elementId(), u"安装进度");
  SetReadAs(e.failureText.elementId(), ElementRole::StaticText);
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
    peers_.launchMainProgram(installDir_);
  }
  return 0;
}

void InstallerPage::toggleCheck(ImageButton& box, bool& choice) {
  choice = !choice;
  SetChecked(box.elementId(), choice ? 1 : 0);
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
  const InstallDirCheck check = CheckInstallDir(installDir_);
  if (!check.accepted) {
    // The folder box shows where the next attempt goes; a folder kept as it was stays as the user typed it, where
    // the box still has the characters the program's text could not hold.
    const bool changed = check.folder != installDir_;
    installDir_ = check.folder;
    if (editHost_.window() && changed) editHost_.setText(installDir_);
    Ui().showMessage(check.message, Caption(), box::kOk | box::kIconInformation, window_);
    return;
  }
  // Asked again: the drive may have filled or been freed since the folder was typed, and from the welcome view
  // nothing has asked it yet.
  if (showSpaceFor(installDir_)) {
    Ui().showMessage(NotEnoughSpaceMessage(), Caption(), box::kOk | box::kIconInformation, window_);
    return;
  }
  hideForInstall();
  peers_.runInstallJob(installDir_);
}

void InstallerPage::showOptions() {
  PageElements& e = elements_;
  SetShown(false, e.agreementCaption, e.agreementLink, e.agreementBox);
  SetShown(true, e.installButtonB, e.browseButton, e.folderCaption);
  SetShown(false, e.installButtonA, e.optionsButton);
  SetShown(true, e.desktopBox, e.desktopCaption, e.quickLaunchBox, e.quickLaunchCaption, e.requiredSpaceText,
           e.freeSpaceText);
  editHost_.show(window_, installDir_, [this](const std::string& text) { onFolderEdited(text); });
  SetKeyboardAccess(e.folderCaption.elementId(), {.focusOrder = focus_order::kFolderBox,
                                                  .role = ElementRole::EditableText,
                                                  .keyboardWindow = editHost_.editBox()});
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
  // From the install on the folder is the one handed to the job; the hidden box no longer speaks for it.
  const InstallState& state = CurrentInstallState();
  if (state.installing || state.installDone) return;
  installDir_ = text;
  showSpaceFor(text);
}

bool InstallerPage::showSpaceFor(const std::string& folder) {
  const DriveSpace space = AskDriveSpace(DriveOfFolder(folder), kDriveAnswerMs, window_, kDriveAnsweredMessage);
  const FreeSpaceAnswer answer = space.answer == DriveSpace::Answer::Known    ? FreeSpaceAnswer::Known
                                 : space.answer == DriveSpace::Answer::Failed ? FreeSpaceAnswer::Failed
                                                                              : FreeSpaceAnswer::NoAnswer;
  const SpaceView view =
      SpaceViewFor(answer, space.freeBytes, BytesOnDrive(peers_.payloadFileSizes(), space.clusterBytes));
  setInstallButtonsDisabled(!view.installEnabled);
  elements_.requiredSpaceText.setText(view.requiredText, Label::Repaint::Later);
  elements_.freeSpaceText.restyle({.text = view.freeText, .textColour = view.tooSmall ? kNotEnoughSpaceRed
                                                                                     : kSpaceTextGrey});
  return view.tooSmall;
}

void InstallerPage::chooseFolder() {
  static const std::string prompt = Cp936FromUtf16(u"请选择安装目录");
  std::string folder = FolderFromBrowsedChoice(Ui().chooseFolder(prompt, window_));
  if (folder.empty()) return;
  // A chosen folder whose name code page 936 cannot hold is refused at once rather than shown with '?' in it.
  // The choice is never a drive root ("\tarvola" was added), so only its characters can be refused.
  if (const InstallDirCheck check = CheckInstallDir(folder); !check.accepted) {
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
    case WM_CLOSE:
      // Alt+F4 and the taskbar's close are the close button: the question before installing, nothing while the
      // job runs (the Scene would free the page under it), and after success a close that lets the report end.
      onCloseClicked();
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        onCloseClicked();
        return 0;
      }
      break;
    case WM_MOVE:
      editHost_.place();
      break;
    case kDriveAnsweredMessage: {
      // Asked again, now that the drive answers; only while the options show the space.
      const InstallState& state = CurrentInstallState();
      if (!state.installing && !state.installDone && editHost_.window() && ::IsWindowVisible(editHost_.window())) {
        showSpaceFor(installDir_);
      }
      return 0;
    }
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
