// The installer page on the real main window with real GDI+, driven with mouse messages: its layout at two
// window sizes, every click the page reacts to, the options with the edit host window, the folder checks, the
// close question, the job's views and the agreement window.

#include "installer/page/installer_page.h"

#include "base/codepage.h"
#include "base/user_interface.h"
#include "installer/page/agreement_window.h"
#include "installer/program/close_installer.h"
#include "installer/core/install_state.h"
#include "installer/core/installer_types.h"
#include "installer/program/embedded_data.h"
#include "installer/job/install_job.h"
#include "installer/program/main_window.h"
#include "scratch_folder.h"
#include "ui/runtime/drawing.h"
#include "ui/runtime/element_core.h"
#include "ui/runtime/element_table.h"
#include "ui/runtime/image_bytes.h"
#include "pack/resource_pack.h"
#include "ui/runtime/skin_pack.h"
#include "ui/window/window_binding.h"
#include "ui/window/window_properties.h"
#include "ui/window/window_property_access.h"
#include "ui_test_support.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>
#include <oleacc.h>

namespace tvl {

[[maybe_unused]] static void PrintTo(const FloatRect& r, std::ostream* out) {
  *out << "{" << r.left << ", " << r.top << ", " << r.width << ", " << r.height << "}";
}

namespace test {
namespace {

std::string Cp936(const char16_t* text) { return Cp936FromUtf16(text); }

class RecordingPagePeers final : public PagePeers {
 public:
  void runInstallJob(const std::string& installDir) override {
    jobs.push_back(installDir);
    if (onRunJob) onRunJob(installDir);
  }
  void launchMainProgram(const std::string& installDir) override { launches.push_back(installDir); }
  void showAgreement(HWND owner) override { agreementOwners.push_back(owner); }
  void quit() override { ++quits; }
  void closeAfterReport() override { ++closes; }
  const std::vector<std::uint64_t>& payloadFileSizes() override { return payloadSizes; }

  // 3.875 MB in whole clusters of any drive up to 64 KB a cluster.
  std::vector<std::uint64_t> payloadSizes{62 * 65536};
  std::function<void(const std::string& installDir)> onRunJob;
  std::vector<std::string> jobs;      // the folder handed to each job
  std::vector<std::string> launches;  // the folder of each launch
  std::vector<HWND> agreementOwners;
  int quits = 0;
  int closes = 0;
};

// Answers message boxes and the folder browser as told, and keeps what was asked.
class AnsweringUi final : public UserInterface {
 public:
  int showMessage(std::string_view text, std::string_view caption, std::uint32_t style, void*) override {
    asked.push_back({std::string(text), std::string(caption), style});
    return answer;
  }
  void dispatchPendingMessages() override {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  std::string chooseFolder(std::string_view prompt, void*) override {
    prompts.push_back(std::string(prompt));
    return folder;
  }

  struct Asked {
    std::string text;
    std::string caption;
    std::uint32_t style;
  };
  std::vector<Asked> asked;
  int answer = box::kAnswerCancel;
  std::vector<std::string> prompts;
  std::string folder;
};

struct Rect {
  int left, top, width, height;
};

class InstallerPageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    LoadEmbeddedPack(SkinPack(), EmbeddedData::SkinPack);
    LoadEmbeddedPack(Images(), EmbeddedData::InstallerImagePack);
  }

  static ResourcePack& Images() {
    static ResourcePack pack;
    return pack;
  }

  void SetUp() override {
    Installer() = {};
    CurrentInstallState() = {};
    SetUi(&ui);
  }

  void TearDown() override {
    SetUi(nullptr);
    if (window && ::IsWindow(window)) ::DestroyWindow(window);
    MSG quit;
    while (::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  // The main window at its place, resized before the page is built when asked, and shown; the page starts from
  // firstFolder.
  void open(int width = 503, int height = 353, const std::string& firstFolder = "C:\\tarvola") {
    window = CreateMainWindow(::GetModuleHandleW(nullptr), [&](HWND created) {
      if (width != 503 || height != 353) {
        ::SetWindowPos(created, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      page.build(created, Images(), firstFolder);
    });
    ASSERT_NE(window, nullptr);
    ::ShowWindow(window, SW_SHOW);
    PumpUntil([] { return false; }, 50);
  }

  PageElements& e() { return page.elements(); }

  // A press and release in the middle of the element, as the mouse sends them.
  void click(int elementId) {
    ASSERT_NE(elementId, 0);
    FloatRect r = GetRect(elementId);
    LPARAM at = MAKELPARAM(static_cast<int>(r.left + r.width / 2), static_cast<int>(r.top + r.height / 2));
    ::SendMessageW(window, WM_MOUSEMOVE, 0, at);
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(window, WM_LBUTTONUP, 0, at);
  }

  Pixels foreground() const {
    return ReadPixels(GetWindowPointer<Gdiplus::GpBitmap*>(window, window_property::kForegroundBitmap));
  }

  // How many pixels of the element's area differ from the artwork drawn over an opaque background.
  int differencesFromArtwork(int elementId, const std::string& imageName, Argb background) {
    Bytes bytes = Images().GetResource(imageName);
    Gdiplus::GpImage* image = ImageFromBytes(bytes);
    if (!image) return -1;
    GdipBitmap bitmap = CreateBitmap(148, 39);
    Pixels art;
    {
      GdipGraphics graphics = GraphicsOf(bitmap.get());
      GdipBrush fill = CreateSolidBrush(background);
      FillRect(graphics.get(), fill.get(), {0, 0, 148, 39});
      DrawImageInto(graphics.get(), image, {0, 0, 148, 39});
    }
    art = ReadPixels(bitmap.get());
    ReleaseImage(image);
    FloatRect r = GetRect(elementId);
    Pixels shown = foreground();
    int differences = 0;
    for (int y = 0; y < 39; ++y) {
      for (int x = 0; x < 148; ++x) {
        if (!Near(shown.at(static_cast<int>(r.left) + x, static_cast<int>(r.top) + y), art.at(x, y), 24)) {
          ++differences;
        }
      }
    }
    return differences;
  }

  std::vector<int> shownElements() {
    PageElements& p = e();
    std::vector<std::pair<int, int>> all = {
        {1, p.installButtonA.elementId()},   {2, p.agreementBox.elementId()},    {3, p.agreementCaption.elementId()},
        {4, p.agreementLink.elementId()},    {5, p.optionsButton.elementId()},   {6, p.installButtonB.elementId()},
        {7, p.browseButton.elementId()},     {8, p.folderCaption.elementId()},   {9, p.requiredSpaceText.elementId()},
        {10, p.freeSpaceText.elementId()},   {11, p.desktopBox.elementId()},     {12, p.desktopCaption.elementId()},
        {13, p.quickLaunchBox.elementId()},  {14, p.quickLaunchCaption.elementId()}, {15, p.progressBar.elementId()},
        {16, p.finishButton.elementId()},    {17, p.quitButton.elementId()},     {18, p.failureText.elementId()},
        {19, p.logo.elementId()},            {20, p.title.elementId()},          {21, p.optionsPanel.elementId()},
        {22, p.closeButton.elementId()},     {23, p.minimiseButton.elementId()},
    };
    std::vector<int> shown;
    for (auto [number, id] : all) {
      if (IsShown(id)) shown.push_back(number);
    }
    return shown;
  }

  RecordingPagePeers peers;
  AnsweringUi ui;
  InstallerPage page{peers};
  HWND window = nullptr;
};

// Always on the page: logo, title, panel, close and minimise.
const std::vector<int> kWelcome = {1, 2, 3, 4, 5, 19, 20, 21, 22, 23};
const std::vector<int> kOptions = {6, 7, 8, 9, 10, 11, 12, 13, 14, 19, 20, 21, 22, 23};
const std::vector<int> kInstalling = {15, 19, 20, 21, 22, 23};

TEST_F(InstallerPageTest, LayoutFollowsTheWindowSizeAtCreation) {
  for (auto [w, h] : {std::pair{503, 353}, std::pair{603, 453}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    open(w, h);
    PageElements& p = e();
    const int centre = (w - 148) / 2;
    struct Row {
      const char* name;
      int id;
      Rect rect;
    } rows[] = {
        {"options panel", p.optionsPanel.elementId(), {9, h - 109, w - 17, 100}},
        {"logo", p.logo.elementId(), {(w - 380) / 2, 95, 380, 77}},
        {"title", p.title.elementId(), {12, 10, 215, 22}},
        {"install button A", p.installButtonA.elementId(), {centre, h - 90, 148, 39}},
        {"agreement box", p.agreementBox.elementId(), {15, h - 32, 14, 14}},
        {"agreement caption", p.agreementCaption.elementId(), {31, h - 34, 85, 20}},
        {"agreement link", p.agreementLink.elementId(), {114, h - 34, 85, 20}},
        {"options button", p.optionsButton.elementId(), {w - 85, h - 38, 70, 22}},
        {"close button", p.closeButton.elementId(), {w - 41, 9, 32, 28}},
        {"minimise button", p.minimiseButton.elementId(), {w - 71, 9, 32, 28}},
        {"install button B", p.installButtonB.elementId(), {centre, h - 59, 148, 39}},
        {"browse button", p.browseButton.elementId(), {w - 62, h - 93, 48, 22}},
        {"folder caption", p.folderCaption.elementId(), {15, h - 92, 100, 22}},
        {"required space", p.requiredSpaceText.elementId(), {15, h - 60, 130, 22}},
        {"free space", p.freeSpaceText.elementId(), {15, h - 38, 130, 22}},
        {"desktop box", p.desktopBox.elementId(), {w - 120, h - 57, 14, 14}},
        {"desktop caption", p.desktopCaption.elementId(), {w - 104, h - 59, 100, 20}},
        {"quick-launch box", p.quickLaunchBox.elementId(), {w - 120, h - 34, 14, 14}},
        {"quick-launch caption", p.quickLaunchCaption.elementId(), {w - 104, h - 36, 100, 20}},
        {"progress bar", p.progressBar.elementId(), {20, h - 70, w - 40, 20}},
        {"finish button", p.finishButton.elementId(), {centre, h - 90, 148, 45}},
        {"quit button", p.quitButton.elementId(), {centre, h - 85, 148, 45}},
        {"failure text", p.failureText.elementId(), {10, h - 150, w - 20, 28}},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      ASSERT_NE(row.id, 0);
      FloatRect r = GetRect(row.id);
      EXPECT_EQ((FloatRect{static_cast<float>(row.rect.left), static_cast<float>(row.rect.top),
                           static_cast<float>(row.rect.width), static_cast<float>(row.rect.height)}),
                r);
    }
    EXPECT_EQ(shownElements(), kWelcome);
    EXPECT_EQ(&CurrentJobDisplay(), &page);
    EXPECT_EQ(GetText(p.title.elementId()), Cp936(u"塔沃拉软件助手 2.8 安装程序"));
    EXPECT_EQ(GetText(p.failureText.elementId()), InstallFailureText());
    EXPECT_EQ(differencesFromArtwork(p.installButtonA.elementId(), "InstallButton1", 0xFFFFFFFF), 0);
    ::DestroyWindow(window);
    window = nullptr;
  }
}

// The page as its elements were made one by one, which the first presentation shows, is the page a whole repaint
// gives, pixel for pixel, in the Welcome and the options state; the window's shadow frame is in it.
TEST_F(InstallerPageTest, ThePageAsBuiltIsTheWholePageRepainted) {
  open();
  for (const char* state : {"welcome", "options"}) {
    SCOPED_TRACE(state);
    if (std::string(state) == "options") click(e().optionsButton.elementId());
    const Pixels built = foreground();
    RepaintRootElement(window);
    const Pixels whole = foreground();
    ASSERT_EQ(built.values.size(), whole.values.size());
    EXPECT_EQ(CountDifferences(built, whole, 0, 0, built.width, built.height, 0), 0);
    const std::uint32_t shadow = whole.at(4, 150) >> 24;
    EXPECT_TRUE(shadow > 0 && shadow < 255) << Hex(whole.at(4, 150));
    EXPECT_EQ(whole.at(200, 150) >> 24, 0xFFu) << "the page inside the frame is opaque";
  }
}

TEST_F(InstallerPageTest, UntickedAgreementDisablesInstallAndOptionsUntilTickedAgain) {
  open();
  PageElements& p = e();
  const InstallOptions& install = Installer().install;
  const Pixels ticked = foreground();

  click(p.agreementBox.elementId());
  EXPECT_FALSE(install.agreementAccepted);
  EXPECT_EQ(p.installButtonA.disabled(), 1);
  EXPECT_EQ(p.optionsButton.disabled(), 1);
  EXPECT_EQ(differencesFromArtwork(p.installButtonA.elementId(), "InstallButton4", 0xFFFFFFFF), 0);
  FloatRect box = GetRect(p.agreementBox.elementId());
  EXPECT_GT(CountDifferences(ticked, foreground(), static_cast<int>(box.left), static_cast<int>(box.top), 14, 14), 0)
      << "the box shows the empty image";
  FloatRect options = GetRect(p.optionsButton.elementId());
  EXPECT_GT(CountDifferences(ticked, foreground(), static_cast<int>(options.left), static_cast<int>(options.top), 70, 22),
            0)
      << "the options button takes its disabled look";

  click(p.installButtonA.elementId());
  click(p.optionsButton.elementId());
  EXPECT_TRUE(peers.jobs.empty());
  EXPECT_EQ(shownElements(), kWelcome) << "neither button reacts";
  EXPECT_TRUE(ui.asked.empty());

  click(p.agreementCaption.elementId());
  EXPECT_TRUE(install.agreementAccepted);
  EXPECT_EQ(p.installButtonA.disabled(), 0);
  EXPECT_EQ(p.optionsButton.disabled(), 0);
  EXPECT_EQ(CountDifferences(ticked, foreground(), 0, 200, 503, 153), 0) << "the Welcome look is back";
  click(p.optionsButton.elementId());
  EXPECT_EQ(shownElements(), kOptions);
}

TEST_F(InstallerPageTest, OptionsShowTheFolderRowAndTheEditHostOverIt) {
  open(503, 353, "C:\\Games\\tarvola");
  PageElements& p = e();
  click(p.optionsButton.elementId());
  EXPECT_EQ(shownElements(), kOptions);
  EXPECT_EQ(p.optionsButton.disabled(), 1);

  HWND host = page.editHost().window();
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(::IsWindowVisible(host));
  EXPECT_EQ(::GetWindow(host, GW_OWNER), window);
  EXPECT_EQ(::GetFocus(), page.editHost().editBox());
  wchar_t caption[32] = {};
  ::GetWindowTextW(host, caption, 32);
  EXPECT_STREQ(caption, L"langbo edit");
  RECT main{}, placed{}, box{};
  ::GetWindowRect(window, &main);
  ::GetWindowRect(host, &placed);
  EXPECT_EQ(placed.left, main.left + 75);
  EXPECT_EQ(placed.top, main.bottom - 93);
  EXPECT_EQ(placed.right - placed.left, 358);
  EXPECT_EQ(placed.bottom - placed.top, 22);
  ::GetWindowRect(page.editHost().editBox(), &box);
  EXPECT_EQ(box.left - placed.left, 1) << "a 1-pixel green border shows around the box";
  EXPECT_EQ(placed.right - box.right, 1);
  HDC dc = ::GetDC(host);
  EXPECT_EQ(::GetPixel(dc, 0, 10), RGB(20, 173, 96));
  ::ReleaseDC(host, dc);

  EXPECT_EQ(page.editHost().text(), "C:\\Games\\tarvola") << "the folder the page was built with";
  const std::string freeText = GetText(p.freeSpaceText.elementId());
  EXPECT_TRUE(freeText.starts_with(Cp936(u"可用空间："))) << freeText;
  EXPECT_NE(freeText, Cp936(u"可用空间：0 GB")) << "drive C: has room";
  EXPECT_EQ(GetText(p.requiredSpaceText.elementId()), Cp936(u"所需空间：3.88MB"));
  EXPECT_EQ(p.freeSpaceText.textColour(), 0xFF404040u);

  // The window moves: the host follows.
  ::SetWindowPos(window, nullptr, main.left + 40, main.top + 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ::GetWindowRect(host, &placed);
  EXPECT_EQ(placed.left, main.left + 40 + 75);
  EXPECT_EQ(placed.top, main.bottom + 30 - 93);
}

TEST_F(InstallerPageTest, TypedAndBrowsedFoldersUpdateTheFolderSpaceAndInstallButtons) {
  open();
  PageElements& p = e();
  click(p.optionsButton.elementId());
  HWND box = page.editHost().editBox();
  ASSERT_NE(box, nullptr);

  struct Row {
    const char16_t* typed;
    std::string folder;  // the page's folder afterwards
    bool refusedDrive;
  } rows[] = {
      {u"C:\\应用\\tarvola", Cp936(u"C:\\应用\\tarvola"), false},
      {u"Q:\\nowhere", "Q:\\nowhere", true},
      {u"no drive", "no drive", true},
      // Emptying the box keeps what was there.
      {u"", "no drive", true},
      {u"C:\\tarvola", "C:\\tarvola", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Cp936(row.typed));
    ::SetWindowTextW(box, reinterpret_cast<const wchar_t*>(row.typed));
    EXPECT_EQ(page.installDir(), row.folder);
    EXPECT_EQ(p.installButtonA.disabled(), row.refusedDrive ? 1 : 0);
    EXPECT_EQ(p.installButtonB.disabled(), row.refusedDrive ? 1 : 0);
    EXPECT_EQ(GetText(p.freeSpaceText.elementId()) == Cp936(u"可用空间：0 GB"), row.refusedDrive);
  }

  // Typed character by character, as the keyboard does.
  ::SetWindowTextW(box, L"");
  for (wchar_t c : std::wstring(L"C:\\x")) ::SendMessageW(box, WM_CHAR, c, 1);
  EXPECT_EQ(page.installDir(), "C:\\x");

  ui.folder = "C:\\";
  click(p.browseButton.elementId());
  EXPECT_EQ(ui.prompts, std::vector<std::string>{Cp936(u"请选择安装目录")});
  EXPECT_EQ(page.editHost().text(), "C:\\tarvola");
  EXPECT_EQ(page.installDir(), "C:\\tarvola");
  ui.folder = Cp936(u"C:\\游戏");
  click(p.browseButton.elementId());
  EXPECT_EQ(page.installDir(), Cp936(u"C:\\游戏\\tarvola"));
  ui.folder = "";
  click(p.browseButton.elementId());
  EXPECT_EQ(page.installDir(), Cp936(u"C:\\游戏\\tarvola")) << "a cancelled browser changes nothing";
}

TEST_F(InstallerPageTest, InstallRefusesADriveRootThenHidesTheOptionsAndRunsTheJob) {
  open();
  PageElements& p = e();
  click(p.optionsButton.elementId());
  ::SetWindowTextW(page.editHost().editBox(), L"C:\\");
  click(p.installButtonB.elementId());
  ASSERT_EQ(ui.asked.size(), 1u);
  EXPECT_EQ(ui.asked[0].text, Cp936(u"请勿将软件安装在驱动器根目录！"));
  EXPECT_EQ(ui.asked[0].caption, Cp936(u"提示："));
  EXPECT_EQ(ui.asked[0].style & 0xF0, box::kIconInformation);
  EXPECT_TRUE(peers.jobs.empty());
  EXPECT_EQ(shownElements(), kOptions);
  EXPECT_EQ(page.installDir(), "C:\\tarvola");
  EXPECT_EQ(page.editHost().text(), "C:\\tarvola") << "the box shows where the next attempt goes";

  std::vector<int> duringJob;
  bool hostShownDuringJob = true;
  peers.onRunJob = [&](const std::string&) {
    duringJob = shownElements();
    hostShownDuringJob = ::IsWindowVisible(page.editHost().window());
  };
  click(p.installButtonB.elementId());
  EXPECT_EQ(peers.jobs, std::vector<std::string>{"C:\\tarvola"}) << "the job installs where the box pointed";
  EXPECT_EQ(duringJob, kInstalling);
  EXPECT_FALSE(hostShownDuringJob);
}

TEST_F(InstallerPageTest, ADriveTooSmallForThePayloadIsShownAndRefusedByBothInstallButtons) {
  peers.payloadSizes = {std::uint64_t{1} << 50, 1};  // a petabyte and a byte: more than drive C: holds
  open();
  PageElements& p = e();
  // From the welcome view, before the options have asked the drive.
  click(p.installButtonA.elementId());
  ASSERT_EQ(ui.asked.size(), 1u);
  EXPECT_EQ(ui.asked[0].text, Cp936(u"磁盘空间不足，请选择其他安装目录！"));
  EXPECT_EQ(ui.asked[0].caption, Cp936(u"提示："));
  EXPECT_TRUE(peers.jobs.empty());
  EXPECT_EQ(shownElements(), kWelcome);

  click(p.optionsButton.elementId());
  EXPECT_TRUE(GetText(p.requiredSpaceText.elementId()).starts_with(Cp936(u"所需空间：1073741824.")));
  const std::string freeText = GetText(p.freeSpaceText.elementId());
  EXPECT_NE(freeText, Cp936(u"可用空间：0 GB")) << "drive C: has room, only not that much";
  EXPECT_EQ(p.freeSpaceText.textColour(), 0xFFD0021Bu);
  EXPECT_EQ(p.installButtonB.disabled(), 0) << "pressed, it says why it refuses";
  click(p.installButtonB.elementId());
  ASSERT_EQ(ui.asked.size(), 2u);
  EXPECT_EQ(ui.asked[1].text, Cp936(u"磁盘空间不足，请选择其他安装目录！"));
  EXPECT_TRUE(peers.jobs.empty());
  EXPECT_EQ(shownElements(), kOptions);

  // A drive with room: the grey text again, and the install goes ahead.
  peers.payloadSizes = {1};
  ::SetWindowTextW(page.editHost().editBox(), L"C:\\tarvola2");
  EXPECT_EQ(p.freeSpaceText.textColour(), 0xFF404040u);
  click(p.installButtonB.elementId());
  EXPECT_EQ(ui.asked.size(), 2u);
  EXPECT_EQ(peers.jobs, std::vector<std::string>{"C:\\tarvola2"});
}

TEST_F(InstallerPageTest, CloseButtonAsksBeforeInstallingAndClosesAfterSuccess) {
  open();
  PageElements& p = e();
  ui.answer = box::kAnswerCancel;
  click(p.closeButton.elementId());
  ASSERT_EQ(ui.asked.size(), 1u);
  EXPECT_EQ(ui.asked[0].text, Cp936(u"你确定要退出塔沃拉软件助手安装程序吗？"));
  EXPECT_EQ(ui.asked[0].caption, Cp936(u"提示："));
  EXPECT_EQ(ui.asked[0].style, box::kOkCancel | box::kIconInformation);
  EXPECT_EQ(peers.quits, 0);

  click(p.optionsButton.elementId());
  ui.answer = box::kAnswerOk;
  click(p.closeButton.elementId());
  EXPECT_EQ(ui.asked.size(), 2u) << "the question is asked in the options view too";
  EXPECT_EQ(peers.quits, 1);

  CurrentInstallState().installing = true;
  click(p.closeButton.elementId());
  CurrentInstallState() = {false, true};
  click(p.closeButton.elementId());
  EXPECT_EQ(ui.asked.size(), 2u);
  EXPECT_EQ(peers.quits, 1);
  EXPECT_EQ(peers.closes, 1);
}

TEST_F(InstallerPageTest, MinimiseFinishQuitAndAgreementClicks) {
  open();
  PageElements& p = e();
  click(p.agreementLink.elementId());
  EXPECT_EQ(peers.agreementOwners, std::vector<HWND>{window});
  EXPECT_EQ(Installer().install.agreementAccepted, true) << "reading the agreement does not change the box";

  page.hideForInstall();
  page.hideProgressBar();
  page.showFinishButton();
  EXPECT_EQ(shownElements(), (std::vector<int>{16, 19, 20, 21, 22, 23}));
  click(p.finishButton.elementId());
  EXPECT_EQ(peers.launches, std::vector<std::string>{"C:\\tarvola"});

  page.showFailureText();
  page.showQuitButton();
  p.finishButton.visible(false);
  EXPECT_EQ(shownElements(), (std::vector<int>{17, 18, 19, 20, 21, 22, 23}));
  click(p.quitButton.elementId());
  EXPECT_EQ(peers.quits, 1);

  click(p.minimiseButton.elementId());
  EXPECT_TRUE(PumpUntil([&] { return ::IsIconic(window) != FALSE; }));
}

// The page's folder goes to the job once, and the product is started from that folder after the install, whatever
// the hidden folder box is given meanwhile (another program's text, which the page must not take for the user's).
TEST_F(InstallerPageTest, TheFolderHandedToTheJobIsTheOneTheFinishButtonLaunches) {
  open(503, 353, "C:\\Games\\tarvola");
  PageElements& p = e();
  click(p.optionsButton.elementId());
  HWND box = page.editHost().editBox();
  ASSERT_NE(box, nullptr);
  ::SetWindowTextW(box, L"C:\\Apps\\tarvola");
  peers.onRunJob = [&](const std::string&) {
    // What the job does to the install state, with a change of the box while it runs and once it is done.
    CurrentInstallState().installing = true;
    ::SetWindowTextW(box, L"C:\\during");
    CurrentInstallState() = {false, true};
    ::SetWindowTextW(box, L"C:\\after");
    page.hideProgressBar();
    page.showFinishButton();
  };
  click(p.installButtonB.elementId());
  EXPECT_EQ(peers.jobs, std::vector<std::string>{"C:\\Apps\\tarvola"});
  click(p.finishButton.elementId());
  EXPECT_EQ(peers.launches, std::vector<std::string>{"C:\\Apps\\tarvola"});
  EXPECT_EQ(page.installDir(), "C:\\Apps\\tarvola");
}

TEST_F(InstallerPageTest, DesktopAndQuickLaunchBoxesToggleTheirChoices) {
  open();
  PageElements& p = e();
  const InstallOptions& install = Installer().install;
  click(p.optionsButton.elementId());
  click(p.desktopBox.elementId());
  EXPECT_FALSE(install.desktopShortcut);
  EXPECT_TRUE(install.quickLaunch);
  click(p.quickLaunchCaption.elementId());
  EXPECT_FALSE(install.quickLaunch);
  click(p.desktopCaption.elementId());
  click(p.quickLaunchBox.elementId());
  EXPECT_TRUE(install.desktopShortcut);
  EXPECT_TRUE(install.quickLaunch);
}

// A close request (Alt+F4) while the real job runs is refused before the Scene could free the page; the page
// carries on to its Finished view.
TEST_F(InstallerPageTest, CloseRequestDuringTheRunningJobIsRefused) {
  testing::ScratchFolder scratch("tvl-page-job");
  class Peers final : public InstallJobPeers {
   public:
    ByteView payloadArchive() override { return archive; }
    void registerProduct(const ProductRegistration&, const ShortcutChoices&) override {}
    void registerAutorun(const AutorunEntry&) override {}
    void launchMainProgram(const std::string&) override {}
    void startStatisticsReport(ReportInputs, std::function<void()>) override {}
    Bytes archive = testing::MakeZip(testing::SmallPayload());
  } jobPeers;
  open(503, 353, scratch / "tarvola");
  bool closeRequested = false;
  peers.onRunJob = [&](const std::string& installDir) {
    // Delivered by the job's own waits.
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    closeRequested = true;
    RunInstallJob(jobPeers, installDir);
  };
  click(e().installButtonA.elementId());
  EXPECT_TRUE(closeRequested);
  EXPECT_TRUE(::IsWindow(window));
  EXPECT_TRUE(::IsWindowVisible(window));
  EXPECT_NE(FindElement(e().scene.rootElementId()), -1) << "the page's elements are still there";
  EXPECT_EQ(shownElements(), (std::vector<int>{16, 19, 20, 21, 22, 23}));
  EXPECT_EQ(e().closeButton.disabled(), 0);
  EXPECT_TRUE(testing::FileExists(scratch / "tarvola\\TvlSoftMain.exe"));

  // Installed: a close request does what the close button does.
  ::SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(peers.closes, 1);
  EXPECT_TRUE(::IsWindow(window));
}

// A key as the keyboard sends it to the window with the keyboard focus; Shift is held through the thread's key
// state, where the page reads it.
void PressKey(HWND to, WPARAM key, bool shift = false) {
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  ::SetKeyboardState(keys);
  ::SendMessageW(to, WM_KEYDOWN, key, 1);
  keys[VK_SHIFT] = 0;
  ::SetKeyboardState(keys);
}

// Where the keyboard is on the page: the focused element, or the folder box when it has the native focus.
int KeyboardAt(HWND window, const PageElements& p, HWND folderBox) {
  if (folderBox && ::GetFocus() == folderBox) return p.folderCaption.elementId();
  return GetWindowInt(window, window_property::kFocused);
}

TEST_F(InstallerPageTest, TabWalksEachStateInLayoutOrderAndCrossesIntoTheFolderBox) {
  open();
  PageElements& p = e();
  const int installA = p.installButtonA.elementId(), box = p.agreementBox.elementId(),
            link = p.agreementLink.elementId(), options = p.optionsButton.elementId();
  auto walk = [&](HWND from, int steps, bool backwards = false) {
    std::vector<int> seen;
    for (int i = 0; i < steps; ++i) {
      HWND folderBox = page.editHost().editBox();
      PressKey(folderBox && ::GetFocus() == folderBox ? folderBox : from, VK_TAB, backwards);
      seen.push_back(KeyboardAt(window, p, page.editHost().editBox()));
    }
    return seen;
  };
  EXPECT_EQ(walk(window, 5), (std::vector<int>{installA, box, link, options, installA}));
  EXPECT_EQ(walk(window, 2, true), (std::vector<int>{options, link}));

  // An unticked agreement takes the install and options buttons out of the way.
  PressKey(window, VK_TAB, true);
  PressKey(window, VK_SPACE);
  EXPECT_FALSE(Installer().install.agreementAccepted);
  EXPECT_EQ(walk(window, 3), (std::vector<int>{link, box, link}));
  PressKey(window, VK_TAB);
  PressKey(window, VK_SPACE);
  ASSERT_TRUE(Installer().install.agreementAccepted);

  // Options: the folder box has the keyboard first; Tab leaves it for the page and comes back round to it.
  PressKey(window, VK_TAB);
  PressKey(window, VK_TAB);
  ASSERT_EQ(KeyboardAt(window, p, nullptr), options);
  PressKey(window, VK_RETURN);
  ASSERT_EQ(shownElements(), kOptions);
  HWND folderBox = page.editHost().editBox();
  ASSERT_NE(folderBox, nullptr);
  EXPECT_EQ(::GetFocus(), folderBox);
  const int folder = p.folderCaption.elementId();
  EXPECT_EQ(walk(window, 5), (std::vector<int>{p.browseButton.elementId(), p.desktopBox.elementId(),
                                               p.quickLaunchBox.elementId(), p.installButtonB.elementId(), folder}));
  EXPECT_EQ(::GetFocus(), folderBox);
  EXPECT_EQ(walk(window, 2, true), (std::vector<int>{p.installButtonB.elementId(), p.quickLaunchBox.elementId()}));
  EXPECT_EQ(::GetFocus(), window) << "the page has the keyboard back";

  page.hideForInstall();
  page.hideProgressBar();
  page.showFinishButton();
  EXPECT_EQ(walk(window, 2), (std::vector<int>{p.finishButton.elementId(), p.finishButton.elementId()}));
}

enum class PageState { Welcome, Options, Installing, Finished, Failed };

// Space and Enter per state, from where the keyboard is: each row puts the state and the focus in place on a fresh
// page, presses the keys and counts what the page started.
struct KeyRow {
  const char* name;
  PageState state;
  int tabs;  // Tab presses before the keys (from the folder box in Options)
  std::vector<WPARAM> keys;
  int jobs, launches, agreements, quits;
  bool agreementAccepted;
  bool desktopShortcut;
};
const KeyRow kKeyRows[] = {
    {"Welcome, Enter with nothing focused: install", PageState::Welcome, 0, {VK_RETURN}, 1, 0, 0, 0, true, true},
    {"Welcome, Space on the install button", PageState::Welcome, 1, {VK_SPACE}, 1, 0, 0, 0, true, true},
    {"Welcome, Enter on the agreement box: install", PageState::Welcome, 2, {VK_RETURN}, 1, 0, 0, 0, true, true},
    {"Welcome, Space unticks, then Enter does not install", PageState::Welcome, 2, {VK_SPACE, VK_RETURN}, 0, 0, 0,
     0, false, true},
    {"Welcome, Enter on the link shows the agreement", PageState::Welcome, 3, {VK_RETURN}, 0, 0, 1, 0, true, true},
    {"Welcome, Space on the link too", PageState::Welcome, 3, {VK_SPACE}, 0, 0, 1, 0, true, true},
    {"Options, Enter in the folder box: install", PageState::Options, 0, {VK_RETURN}, 1, 0, 0, 0, true, true},
    {"Options, Space in the folder box presses nothing", PageState::Options, 0, {VK_SPACE}, 0, 0, 0, 0, true, true},
    {"Options, Space on the desktop box, Enter installs", PageState::Options, 2, {VK_SPACE, VK_RETURN}, 1, 0, 0, 0,
     true, false},
    {"Installing, Enter: nothing", PageState::Installing, 0, {VK_RETURN, VK_SPACE}, 0, 0, 0, 0, true, true},
    {"Finished, Enter: the product", PageState::Finished, 0, {VK_RETURN}, 0, 1, 0, 0, true, true},
    {"Failed, Enter with nothing focused: nothing", PageState::Failed, 0, {VK_RETURN}, 0, 0, 0, 0, true, true},
    {"Failed, Enter on the close button: quit", PageState::Failed, 1, {VK_RETURN}, 0, 0, 0, 1, true, true},
};

// A fresh page taken to a state.
class PageInState : public InstallerPageTest {
 protected:
  void enter(PageState state) {
    PageElements& p = e();
    if (state == PageState::Options) click(p.optionsButton.elementId());
    if (state == PageState::Welcome || state == PageState::Options) return;
    page.hideForInstall();
    CurrentInstallState().installing = state == PageState::Installing;
    if (state == PageState::Installing) return;
    page.hideProgressBar();
    CurrentInstallState().installDone = state == PageState::Finished;
    if (state == PageState::Finished) page.showFinishButton();
    if (state == PageState::Failed) {
      page.showFailureText();
      page.showQuitButton();
    }
  }
  // Where keys go now: the folder box when it has the keyboard, else the page.
  HWND keyboardWindow() {
    HWND box = page.editHost().editBox();
    return box && ::GetFocus() == box ? box : window;
  }
};

class PageKeyPresses : public PageInState, public ::testing::WithParamInterface<KeyRow> {};

TEST_P(PageKeyPresses, SpaceAndEnterPressTheFocusedElementOrTheDefaultButton) {
  const KeyRow& row = GetParam();
  SCOPED_TRACE(row.name);
  open();
  enter(row.state);
  for (int i = 0; i < row.tabs; ++i) PressKey(keyboardWindow(), VK_TAB);
  for (WPARAM key : row.keys) PressKey(keyboardWindow(), key);
  EXPECT_EQ(static_cast<int>(peers.jobs.size()), row.jobs);
  EXPECT_EQ(static_cast<int>(peers.launches.size()), row.launches);
  EXPECT_EQ(static_cast<int>(peers.agreementOwners.size()), row.agreements);
  EXPECT_EQ(peers.quits, row.quits);
  EXPECT_EQ(Installer().install.agreementAccepted, row.agreementAccepted);
  EXPECT_EQ(Installer().install.desktopShortcut, row.desktopShortcut);
}

INSTANTIATE_TEST_SUITE_P(Rows, PageKeyPresses, ::testing::ValuesIn(kKeyRows));

// Esc, and a close request (Alt+F4, the taskbar; also to the folder box's window), do what the close button does
// in each state.
enum class CloseBy { Esc, EscInFolderBox, Request, RequestToFolderBoxWindow };
struct CloseRow {
  const char* name;
  PageState state;
  CloseBy by;
  int questions, quits, closes;
};
const CloseRow kCloseRows[] = {
    {"Welcome, Esc: the question", PageState::Welcome, CloseBy::Esc, 1, 1, 0},
    {"Welcome, close request: the question", PageState::Welcome, CloseBy::Request, 1, 1, 0},
    {"Options, Esc in the folder box", PageState::Options, CloseBy::EscInFolderBox, 1, 1, 0},
    {"Options, Alt+F4 in the folder box", PageState::Options, CloseBy::RequestToFolderBoxWindow, 1, 1, 0},
    {"Options, close request", PageState::Options, CloseBy::Request, 1, 1, 0},
    {"Installing, Esc: nothing", PageState::Installing, CloseBy::Esc, 0, 0, 0},
    {"Installing, close request: nothing", PageState::Installing, CloseBy::Request, 0, 0, 0},
    {"Finished, Esc: close after the report", PageState::Finished, CloseBy::Esc, 0, 0, 1},
    {"Finished, close request: close after the report", PageState::Finished, CloseBy::Request, 0, 0, 1},
    {"Failed, Esc: the question", PageState::Failed, CloseBy::Esc, 1, 1, 0},
    {"Failed, close request: the question", PageState::Failed, CloseBy::Request, 1, 1, 0},
};

class PageCloseKeys : public PageInState, public ::testing::WithParamInterface<CloseRow> {};

TEST_P(PageCloseKeys, EscAndCloseRequestsActAsTheCloseButton) {
  const CloseRow& row = GetParam();
  SCOPED_TRACE(row.name);
  ui.answer = box::kAnswerOk;
  open();
  enter(row.state);
  switch (row.by) {
    case CloseBy::Esc: PressKey(window, VK_ESCAPE); break;
    case CloseBy::EscInFolderBox: PressKey(page.editHost().editBox(), VK_ESCAPE); break;
    case CloseBy::Request: ::SendMessageW(window, WM_CLOSE, 0, 0); break;
    case CloseBy::RequestToFolderBoxWindow: ::SendMessageW(page.editHost().window(), WM_CLOSE, 0, 0); break;
  }
  EXPECT_EQ(static_cast<int>(ui.asked.size()), row.questions);
  if (!ui.asked.empty()) {
    EXPECT_EQ(ui.asked[0].text, Cp936(u"你确定要退出塔沃拉软件助手安装程序吗？"));
  }
  EXPECT_EQ(peers.quits, row.quits);
  EXPECT_EQ(peers.closes, row.closes);
  EXPECT_TRUE(::IsWindow(window)) << "the page's own peers end the process; the window is never torn down";
}

INSTANTIATE_TEST_SUITE_P(Rows, PageCloseKeys, ::testing::ValuesIn(kCloseRows));

// The focus mark is drawn from the first key on: the element's pixels change, and come back once the focus moves.
TEST_F(InstallerPageTest, TheFocusMarkComesWithKeysAndLeavesWithTheFocus) {
  open();
  PageElements& p = e();
  const FloatRect r = GetRect(p.optionsButton.elementId());
  auto pixelsOf = [&] {
    Pixels all = foreground();
    std::vector<std::uint32_t> area;
    for (int y = 0; y < static_cast<int>(r.height); ++y) {
      for (int x = 0; x < static_cast<int>(r.width); ++x) area.push_back(all.at(static_cast<int>(r.left) + x, static_cast<int>(r.top) + y));
    }
    return area;
  };
  const std::vector<std::uint32_t> unfocused = pixelsOf();
  // A click focuses without a mark, as long as no key has been pressed.
  click(p.agreementBox.elementId());
  click(p.agreementBox.elementId());
  EXPECT_EQ(FindElementRecord(p.agreementBox.elementId())->focusMarked, 0);

  PressKey(window, VK_TAB);
  PressKey(window, VK_TAB);
  ASSERT_EQ(GetWindowInt(window, window_property::kFocused), p.optionsButton.elementId());
  const std::vector<std::uint32_t> focused = pixelsOf();
  ASSERT_EQ(focused.size(), unfocused.size());
  EXPECT_NE(focused, unfocused);
  const int w = static_cast<int>(r.width);
  EXPECT_TRUE(Near(focused[0], 0xFF303030, 8)) << "a dot at the top-left corner";
  EXPECT_TRUE(Near(focused[static_cast<std::size_t>(w * (static_cast<int>(r.height) - 1))], 0xFF303030, 8))
      << "and at the bottom-left";
  EXPECT_FALSE(Near(focused[1], 0xFF303030, 8)) << "a gap beside it";

  PressKey(window, VK_TAB);
  EXPECT_EQ(pixelsOf(), unfocused) << "the options button's own look again";
  EXPECT_EQ(FindElementRecord(p.installButtonA.elementId())->focusMarked, 1);
  // Once keys are in use, a click takes the focus and its mark along, and text the keyboard passes by takes both
  // away.
  click(p.agreementBox.elementId());
  EXPECT_EQ(FindElementRecord(p.installButtonA.elementId())->focusMarked, 0);
  EXPECT_EQ(FindElementRecord(p.agreementBox.elementId())->focusMarked, 1);
  click(p.agreementCaption.elementId());
  EXPECT_EQ(FindElementRecord(p.agreementBox.elementId())->focusMarked, 0);
}

struct SeenAgreement {
  RECT rect{};
  std::wstring caption;
  std::wstring editText;
  int firstLine = -1;
  int lines = 0;
  bool focusInBox = false;
  bool ownerDisabled = false;
  bool ownerIsMain = false;
};
SeenAgreement seen;
HWND mainWindow = nullptr;

// Runs inside the agreement window's modal loop: records what it shows, scrolls it, clicks its close button.
void CALLBACK InspectAndCloseAgreement(HWND, UINT, UINT_PTR id, DWORD) {
  HWND agreement = ::FindWindowW(kAgreementWindowClass, nullptr);
  if (!agreement || !::IsWindowVisible(agreement)) return;
  ::KillTimer(nullptr, id);
  HWND panel = ::GetWindow(agreement, GW_CHILD);
  HWND box = panel ? ::GetWindow(panel, GW_CHILD) : nullptr;
  ::GetWindowRect(agreement, &seen.rect);
  wchar_t caption[64] = {};
  ::GetWindowTextW(agreement, caption, 64);
  seen.caption = caption;
  std::wstring editText(static_cast<std::size_t>(::GetWindowTextLengthW(box)) + 1, L'\0');
  editText.resize(static_cast<std::size_t>(::GetWindowTextW(box, editText.data(), static_cast<int>(editText.size()))));
  seen.editText = editText;
  seen.firstLine = static_cast<int>(::SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0));
  seen.lines = static_cast<int>(::SendMessageW(box, EM_GETLINECOUNT, 0, 0));
  seen.focusInBox = ::GetFocus() == box;
  seen.ownerDisabled = !::IsWindowEnabled(mainWindow);
  seen.ownerIsMain = ::GetWindow(agreement, GW_OWNER) == mainWindow;
  // Scrolled away from the top: the next opening must start at the top again.
  ::SendMessageW(box, EM_LINESCROLL, 0, 30);
  // The caption close button: 32 x 28 at (width - 34, 2).
  LPARAM at = MAKELPARAM(seen.rect.right - seen.rect.left - 34 + 16, 2 + 14);
  ::SendMessageW(agreement, WM_MOUSEMOVE, 0, at);
  ::SendMessageW(agreement, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(agreement, WM_LBUTTONUP, 0, at);
}

// The agreement window, driven from a timer while its modal loop runs.
TEST_F(InstallerPageTest, AgreementWindowShowsTheTextFromTheTopEachTimeAndClosesByItsButton) {
  open();
  const std::string text = ToText(EmbeddedBytes(EmbeddedData::Agreement));
  ASSERT_FALSE(text.empty());
  mainWindow = window;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    seen = {};
    UINT_PTR timer = ::SetTimer(nullptr, 0, 50, InspectAndCloseAgreement);
    ASSERT_NE(timer, 0u);
    ShowAgreement(window);
    EXPECT_EQ(::FindWindowW(kAgreementWindowClass, nullptr), nullptr) << "closed by its button";
    EXPECT_TRUE(::IsWindowEnabled(window));
    EXPECT_EQ(seen.rect.right - seen.rect.left, 437);
    EXPECT_EQ(seen.rect.bottom - seen.rect.top, 333);
    RECT main{};
    ::GetWindowRect(window, &main);
    EXPECT_EQ(seen.rect.top, main.top + 10);
    EXPECT_EQ(seen.caption, reinterpret_cast<const wchar_t*>(u"朗泊软件 -  用户协议"));
    EXPECT_EQ(seen.editText, reinterpret_cast<const wchar_t*>(Utf16FromCp936(text).c_str()));
    EXPECT_EQ(seen.firstLine, 0);
    EXPECT_GE(seen.lines, 60) << "shown as lines";
    EXPECT_TRUE(seen.focusInBox);
    EXPECT_TRUE(seen.ownerDisabled);
    EXPECT_TRUE(seen.ownerIsMain);
  }
}

// Runs inside the agreement window's modal loop: selects and copies the first characters with Ctrl+C as the
// keyboard sends it, then posts the key under test, all through the window's own message loop.
WPARAM closingKey = 0;
std::wstring copied;
bool closedByFallback = false;
// A window the key left open is closed a while later, so that the test fails instead of waiting for ever.
void CALLBACK CloseLeftOpenAgreement(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  if (HWND agreement = ::FindWindowW(kAgreementWindowClass, nullptr)) {
    closedByFallback = true;
    ::PostMessageW(agreement, WM_CLOSE, 0, 0);
  }
}

void CALLBACK CopyThenPressKey(HWND, UINT, UINT_PTR id, DWORD) {
  HWND agreement = ::FindWindowW(kAgreementWindowClass, nullptr);
  if (!agreement || !::IsWindowVisible(agreement)) return;
  ::KillTimer(nullptr, id);
  HWND panel = ::GetWindow(agreement, GW_CHILD);
  HWND box = panel ? ::GetWindow(panel, GW_CHILD) : nullptr;
  ::SendMessageW(box, EM_SETSEL, 0, 6);
  // Ctrl+C reaches an edit box as the character 3 once translated.
  ::SendMessageW(box, WM_CHAR, 3, 1);
  if (::OpenClipboard(nullptr)) {
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* text = static_cast<const wchar_t*>(::GlobalLock(data))) {
        copied = text;
        ::GlobalUnlock(data);
      }
    }
    ::CloseClipboard();
  }
  ::PostMessageW(box, WM_KEYDOWN, closingKey, 1);
  ::SetTimer(nullptr, 0, 3000, CloseLeftOpenAgreement);
}

TEST_F(InstallerPageTest, AgreementWindowClosesOnEscAndEnterAndItsTextCopies) {
  open();
  const std::wstring text = reinterpret_cast<const wchar_t*>(
      Utf16FromCp936(ToText(EmbeddedBytes(EmbeddedData::Agreement))).c_str());
  for (WPARAM key : {WPARAM{VK_ESCAPE}, WPARAM{VK_RETURN}}) {
    SCOPED_TRACE(key);
    closingKey = key;
    copied.clear();
    closedByFallback = false;
    UINT_PTR timer = ::SetTimer(nullptr, 0, 50, CopyThenPressKey);
    ASSERT_NE(timer, 0u);
    ShowAgreement(window);
    EXPECT_FALSE(closedByFallback) << "the key left the window open";
    EXPECT_TRUE(::IsWindowEnabled(window));
    EXPECT_EQ(copied, text.substr(0, 6));
  }
}


// What the page tells a screen reader: the events raised while the page changes, caught by an out-of-context
// hook on this thread (delivered while it pumps).
std::vector<std::pair<DWORD, LONG>>& HeardEvents() {
  static std::vector<std::pair<DWORD, LONG>> heard;
  return heard;
}

void CALLBACK HearEvent(HWINEVENTHOOK, DWORD event, HWND, LONG object, LONG child, DWORD, DWORD) {
  if (object == OBJID_CLIENT) HeardEvents().push_back({event, child});
}

TEST_F(InstallerPageTest, AScreenReaderIsToldOfTicksStatesAndTheNextState) {
  open();
  PageElements& p = e();
  // A reader asks for the client object first; from then on the page tells it what changes.
  IAccessible* client = nullptr;
  ASSERT_EQ(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&client)),
            S_OK);
  ASSERT_NE(client, nullptr);
  PumpUntil([] { return false; }, 50);
  HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_VALUECHANGE, nullptr, &HearEvent,
                                         ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  HeardEvents().clear();
  auto heard = [](DWORD event, LONG child) {
    const auto& events = HeardEvents();
    return std::find(events.begin(), events.end(), std::pair<DWORD, LONG>{event, child}) != events.end();
  };

  // Children in Welcome: the title, 立即安装, the agreement box, the link, 安装选项, 关闭, 最小化.
  click(p.agreementBox.elementId());
  EXPECT_TRUE(PumpUntil([&] { return heard(EVENT_OBJECT_STATECHANGE, 3); }, 2000)) << "the box unticked";
  EXPECT_TRUE(heard(EVENT_OBJECT_STATECHANGE, 2)) << "立即安装 turned off";
  EXPECT_TRUE(heard(EVENT_OBJECT_STATECHANGE, 5)) << "安装选项 turned off";
  EXPECT_TRUE(heard(EVENT_OBJECT_FOCUS, 3)) << "the click took the focus to the box";
  VARIANT box{};
  box.vt = VT_I4;
  box.lVal = 3;
  VARIANT state{};
  ASSERT_EQ(client->get_accState(box, &state), S_OK);
  EXPECT_EQ(state.lVal & STATE_SYSTEM_CHECKED, 0);

  click(p.agreementBox.elementId());
  HeardEvents().clear();
  click(p.optionsButton.elementId());
  EXPECT_TRUE(PumpUntil([&] { return heard(EVENT_OBJECT_REORDER, CHILDID_SELF); }, 2000)) << "Options shown";

  long count = 0;
  ASSERT_EQ(client->get_accChildCount(&count), S_OK);
  EXPECT_EQ(count, 10) << "the title, 2 caption buttons, 立即安装, 浏览, the folder, 2 space texts and 2 boxes";
  client->Release();
  ::UnhookWinEvent(hook);
}

}  // namespace
}  // namespace test
}  // namespace tvl
