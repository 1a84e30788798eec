#include "installer/program/close_installer.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

// A visible main window at its design place and size, and a visible edit host over it, both registered.
class InstallerWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TvlCloseInstallerTest";
    ::RegisterClassW(&windowClass);
    main_ = ::CreateWindowExW(0, windowClass.lpszClassName, L"main", WS_POPUP | WS_VISIBLE, 50, 50, 503, 353,
                              nullptr, nullptr, windowClass.hInstance, nullptr);
    editHost_ = ::CreateWindowExW(0, windowClass.lpszClassName, L"edit", WS_POPUP | WS_VISIBLE, 80, 200, 300, 24,
                                  main_, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(main_, nullptr);
    ASSERT_NE(editHost_, nullptr);
    SetMainWindow(main_);
    SetEditHostWindow(editHost_);
  }
  void TearDown() override {
    SetMainWindow(nullptr);
    SetEditHostWindow(nullptr);
    if (editHost_) ::DestroyWindow(editHost_);
    if (main_) ::DestroyWindow(main_);
  }

  static RECT Rect(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
  }

  HWND main_ = nullptr;
  HWND editHost_ = nullptr;
};

TEST_F(InstallerWindows, HidingShrinksTheMainWindowInPlace) {
  CloseInstaller(EndProcess::No);
  EXPECT_FALSE(::IsWindowVisible(main_));
  EXPECT_FALSE(::IsWindowVisible(editHost_));
  RECT rect = Rect(main_);
  EXPECT_EQ(rect.left, 50);
  EXPECT_EQ(rect.top, 50);
  EXPECT_EQ(rect.right - rect.left, 1);
  EXPECT_EQ(rect.bottom - rect.top, 1);
}

TEST_F(InstallerWindows, SkippingTheHidingLeavesTheWindowsAlone) {
  CloseInstaller(EndProcess::No, HideWindows::No);
  EXPECT_TRUE(::IsWindowVisible(main_));
  EXPECT_TRUE(::IsWindowVisible(editHost_));
  RECT rect = Rect(main_);
  EXPECT_EQ(rect.right - rect.left, 503);
  EXPECT_EQ(rect.bottom - rect.top, 353);
}

TEST_F(InstallerWindows, EditHostNotMadeYetOrAlreadyGone) {
  ::DestroyWindow(editHost_);
  editHost_ = nullptr;
  CloseInstaller(EndProcess::No);
  EXPECT_FALSE(::IsWindowVisible(main_));

  SetEditHostWindow(nullptr);
  ::ShowWindow(main_, SW_SHOW);
  CloseInstaller(EndProcess::No);
  EXPECT_FALSE(::IsWindowVisible(main_));
}

// The report thread ends the process only once it finds the window hidden, so the window must be hidden before
// the question is asked; otherwise a report finishing in between leaves a hidden program that never ends.
TEST_F(InstallerWindows, AfterReportHidesBeforeAskingAndLivesOnWhileTheReportRuns) {
  bool hiddenWhenAsked = false;
  CloseInstallerAfterReport([&] {
    hiddenWhenAsked = !::IsWindowVisible(main_) && !::IsWindowVisible(editHost_);
    return false;
  });
  EXPECT_TRUE(hiddenWhenAsked);
}

TEST_F(InstallerWindows, AfterReportEndsTheProcessWhenTheReportIsDone) {
  EXPECT_EXIT(CloseInstallerAfterReport([] { return true; }), ::testing::ExitedWithCode(0), "");
}

TEST(CloseInstallerDeathTest, EndsTheProcessWithTheGivenCode) {
  EXPECT_EXIT(CloseInstaller(EndProcess::Yes), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(CloseInstaller(EndProcess::Yes, HideWindows::No, 1), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace tvl
