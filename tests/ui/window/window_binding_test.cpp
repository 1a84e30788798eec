// Binding real windows: attach, present, rebuild on size changes, minimise, release.

#include "bound_window_fixture.h"

#include "ui/runtime/window_tables.h"
#include "ui/window/scene_window_procedure.h"
#include "ui/window/window_property_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tvl::test {
namespace {

namespace p = window_property;

constexpr Argb kRed = 0xFFFF0000;
constexpr std::uint32_t kMarker = 0x12345678;

class WindowBindingTest : public BoundWindowTest {
 protected:
  HBITMAP windowBitmap(HWND window = nullptr) const {
    // Two surfaces are read back: the window bitmap, a DIB section held in a window property, and
    // the GDI+ foreground bitmap the elements are painted into.
    return GetWindowPointer<HBITMAP>(window ? window : hwnd(), p::kWindowBitmap);
  }
  Gdiplus::GpBitmap* foreground() const { return reinterpret_cast<Gdiplus::GpBitmap*>(property(p::kForegroundBitmap)); }

  // Writes a marker into the window bitmap: presenting clears it, so its survival means nothing was presented.
  void markWindowBitmap(HWND window = nullptr) const {
    DIBSECTION section{};
    // GetObjectW fills a whole DIBSECTION only for a DIB section, so the size check also shows the
    // window bitmap is one. GdiFlush then finishes batched GDI drawing before the bits are written
    // directly.
    ASSERT_EQ(::GetObjectW(windowBitmap(window), sizeof(section), &section), static_cast<int>(sizeof(section)));
    ::GdiFlush();
    *static_cast<std::uint32_t*>(section.dsBm.bmBits) = kMarker;
  }
  bool markerSurvived(HWND window = nullptr) const {
    // The marker sits in the first 32-bit word of the bits, which in a bottom-up DIB is the
    // bottom-left pixel, hence (0, height - 1). An empty read counts as not survived.
    Pixels pixels = ReadDib(windowBitmap(window));
    return !pixels.values.empty() && pixels.at(0, pixels.height - 1) == kMarker;
  }
};

TEST_F(WindowBindingTest, AttachingTwiceKeepsTheRootAndSubclassesOnce) {
  attach(Layered::Yes);
  // The class procedure is what the window ran before attaching, so it must be the stored previous
  // procedure.
  auto original = ::GetClassLongPtrW(hwnd(), GCLP_WNDPROC);
  EXPECT_EQ(::GetWindowLongPtrW(hwnd(), GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&SceneWindowProcedure));
  EXPECT_EQ(static_cast<ULONG_PTR>(property(p::kPreviousProcedure)), original);

  // A second attach returns the existing root and leaves the stored procedure alone. Subclassing
  // again would store SceneWindowProcedure as its own predecessor.
  EXPECT_EQ(AttachWindow(hwnd(), Layered::Yes), root);
  EXPECT_EQ(static_cast<ULONG_PTR>(property(p::kPreviousProcedure)), original);
  // The root is the window's only element, so no second root was created.
  EXPECT_EQ(std::count_if(ElementTable().begin(), ElementTable().end(),
                          [&](const Element& e) { return e.window == hwnd(); }),
            1);

  EXPECT_EQ(property(p::kRootElement), root);
  EXPECT_EQ(property(p::kLayered), 1);
  EXPECT_EQ(property(p::kAlpha), 255);
  EXPECT_EQ(property(p::kSuppressRedraw), 0);
  EXPECT_NE(::GetWindowLongPtrW(hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  const Element& record = ElementAt(FindElement(root));
  EXPECT_EQ(record.parent, 0);
  EXPECT_EQ(record.visible, 1);
  // attach without sizes gives a 300 by 200 window, and both the root rect and the foreground
  // bitmap take that size.
  EXPECT_EQ(record.rect, (FloatRect{0, 0, 300, 200}));
  Pixels picture = ReadPixels(foreground());
  EXPECT_EQ(picture.width, 300);
  EXPECT_EQ(picture.height, 200);
}

TEST_F(WindowBindingTest, PresentingLeavesTheWindowBitmapTransparentAndTheForegroundAsItWas) {
  attach(Layered::Yes);
  box(root, {10, 10, 50, 30}, kRed);
  Pixels before = ReadPixels(foreground());
  markWindowBitmap();
  // The marker's alpha is not 0, so the transparency check below fails if presenting left the
  // bitmap untouched.
  PresentWindow(hwnd());
  Pixels windowPixels = ReadDib(windowBitmap());
  ASSERT_EQ(windowPixels.values.size(), 300u * 200u);
  // Fully transparent: GDI+ keeps the bitmap premultiplied, where transparent white is all zero.
  EXPECT_TRUE(std::all_of(windowPixels.values.begin(), windowPixels.values.end(),
                          [](std::uint32_t v) { return (v >> 24) == 0; }));
  // Presenting must not alter the foreground, which still holds the red box at (20, 20) within a
  // tolerance of 2.
  EXPECT_EQ(CountDifferences(ReadPixels(foreground()), before, 0, 0, 300, 200, 0), 0);
  EXPECT_PRED3(Near, before.at(20, 20), kRed, 2);
}

TEST_F(WindowBindingTest, ALayeredWindowShowsItsPictureOnTheScreen) {
  attach(Layered::Yes, 160, 100);
  ::SetWindowPos(hwnd(), HWND_TOPMOST, 40, 40, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  // ReadScreen starts at the window's screen corner (40, 40), so at(x, y) is window (x, y). (40,
  // 40) lies inside the red box, and (120, 80) lies outside it on the blue fill.
  box(root, {0, 0, 160, 100}, 0xFF0000FF);
  box(root, {20, 20, 60, 40}, kRed);
  RepaintRootElement(hwnd());
  Pixels screen;
  // Polled with pumped messages because the screen may show the window only after its messages
  // have run.
  bool shown = PumpUntil([&] {
    screen = ReadScreen(40, 40, 160, 100);
    return Near(screen.at(40, 40), kRed, 8) && Near(screen.at(120, 80), 0xFF0000FF, 8);
  });
  EXPECT_TRUE(shown) << Hex(screen.at(40, 40)) << " " << Hex(screen.at(120, 80));
}

// A page-like picture on the screen: a background, a "button" with a half-transparent badge over its corner (a
// later sibling that overlaps it) and a box of its own elsewhere.
class PartialPresentTest : public WindowBindingTest, public testing::WithParamInterface<Layered> {
 protected:
  static constexpr int kScreenLeft = 40;
  static constexpr int kScreenTop = 40;
  static constexpr int kWidth = 200;
  static constexpr int kHeight = 120;

  void SetUp() override {
    attach(GetParam(), kWidth, kHeight);
    ::SetWindowPos(hwnd(), HWND_TOPMOST, kScreenLeft, kScreenTop, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    box(root, {0, 0, kWidth, kHeight}, 0xFF0000FF);
    // The button spans x 60 to 110 and y 70 to 90. The half-transparent badge spans x 100 to 120
    // and y 62 to 76, so it overlaps the button's top right, while (65, 75) is button alone.
    button = box(root, {60, 70, 50, 20}, kRed);
    box(root, {100, 62, 20, 14}, 0x8000FF00);
    box(root, {10, 10, 30, 30}, 0xFFFFFF00);
    RepaintRootElement(hwnd());
    // An ordinary window presents itself whole on its first paint; that is dispatched here, before any test.
    screenShowing(20, 20, 0xFFFFFF00);
    // The check never holds, so this pumps for the whole wait and drains what the first paint
    // queued.
    PumpUntil([] { return false; }, 100);
  }

  Pixels screen() const { return ReadScreen(kScreenLeft, kScreenTop, kWidth, kHeight); }

  // The screen once it shows colour at (x, y) of the window, or as it is after the wait.
  Pixels screenShowing(int x, int y, Argb colour) const {
    Pixels shown;
    PumpUntil([&] {
      shown = screen();
      return Near(shown.at(x, y), colour | 0xFF000000u, 8);
    });
    return shown;
  }

  int button = 0;
};

TEST_P(PartialPresentTest, AfterEachChangeTheScreenIsWhatAWholeRepaintShows) {
  struct Change {
    const char* what;
    std::function<void()> make;
    int x, y;  // a pixel of the window that the change turns to colour
    Argb colour;
  };
  // Each change is judged at (65, 75), inside the button but clear of the badge. It turns white
  // once filled, shows the blue background once hidden, white again when shown because the new
  // fill is kept, and blue once moved to x 130.
  const Change changes[] = {
      {"a new fill under the badge", [&] { SetFillColour(button, 0xFFFFFFFF); }, 65, 75, 0xFFFFFFFF},
      {"hiding", [&] { SetVisible(button, 0); }, 65, 75, 0xFF0000FF},
      {"showing", [&] { SetVisible(button, 1); }, 65, 75, 0xFFFFFFFF},
      {"a move away from the badge", [&] { SetRect(button, {130, 20, 50, 20}); }, 65, 75, 0xFF0000FF},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make();
    // Waits for the presentation the change itself triggered and keeps that screen as the one to
    // compare.
    const Pixels changed = screenShowing(change.x, change.y, change.colour);
    ASSERT_PRED3(Near, changed.at(change.x, change.y), change.colour, 8);
    const Pixels picture = ReadPixels(foreground());

    // A whole repaint must leave the foreground unchanged, so the change already painted all it
    // affected. The screen must then match the partial result exactly.
    RepaintRootElement(hwnd());
    EXPECT_EQ(CountDifferences(ReadPixels(foreground()), picture, 0, 0, kWidth, kHeight, 0), 0);
    Pixels whole;
    PumpUntil([&] {
      whole = screen();
      return CountDifferences(whole, changed, 0, 0, kWidth, kHeight, 0) == 0;
    }, 500);
    EXPECT_EQ(CountDifferences(whole, changed, 0, 0, kWidth, kHeight, 0), 0);
  }
}

TEST_P(PartialPresentTest, ARepaintPresentsOnlyTheAreaItChanged) {
  // Drawn straight into the foreground bitmap, which only a presentation of that area brings to the screen.
  auto* graphics = reinterpret_cast<Gdiplus::GpGraphics*>(property(p::kForegroundGraphics));
  GdipBrush white = CreateSolidBrush(0xFFFFFFFF);
  FillRect(graphics, white.get(), {150, 90, 20, 20});

  SetFillColour(button, 0xFF000000);
  // Black at (65, 75) shows the fill change was presented, and (160, 100) still blue shows the
  // white square was not.
  Pixels shown = screenShowing(65, 75, 0xFF000000);
  EXPECT_PRED3(Near, shown.at(160, 100), 0xFF0000FF, 8) << Hex(shown.at(160, 100));
  // The 0x80 green badge over black composes to about half green, 0xFF008000.
  EXPECT_PRED3(Near, shown.at(105, 72), 0xFF008000, 8) << "the badge is put back over the button";

  // A whole presentation does carry the white square to the screen.
  PresentWindow(hwnd());
  shown = screenShowing(160, 100, 0xFFFFFFFF);
  EXPECT_PRED3(Near, shown.at(160, 100), 0xFFFFFFFF, 8) << Hex(shown.at(160, 100));
}

// Runs each test for a layered and an ordinary window, naming the instances Layered and Ordinary.
INSTANTIATE_TEST_SUITE_P(BothKinds, PartialPresentTest, testing::Values(Layered::Yes, Layered::No),
                         [](const testing::TestParamInfo<Layered>& info) {
                           return info.param == Layered::Yes ? "Layered" : "Ordinary";
                         });

TEST_F(WindowBindingTest, AHeldWindowPaintsButIsPresentedOnlyWhenTheLastHoldEnds) {
  attach(Layered::Yes, 160, 100);
  // A second attached window that is never held, to show that a hold affects only its own window.
  TestWindow other(300, 40, 100, 60);
  AttachWindow(other.get(), Layered::Yes);
  markWindowBitmap();
  { const HeldPresentation idle(hwnd()); }
  EXPECT_TRUE(markerSurvived()) << "presented although nothing was held back";
  {
    const HeldPresentation outer(hwnd());
    {
      const HeldPresentation inner(hwnd());
      box(root, {0, 0, 160, 100}, 0xFF0000FF);
      box(root, {20, 20, 60, 40}, kRed);
      // Presenting while held still paints the foreground but is put off.
      PresentWindow(hwnd());
      EXPECT_PRED3(Near, ReadPixels(foreground()).at(40, 40), kRed, 2) << "repaints still paint";
      // Only the held window waits.
      markWindowBitmap(other.get());
      // The other window is not held, so its presentation goes through at once and clears its
      // marker.
      PresentWindow(other.get());
      EXPECT_FALSE(markerSurvived(other.get()));
    }
    EXPECT_TRUE(markerSurvived()) << "presented while another hold was still on";
  }
  // Only when the outer, last hold ends is the put-off presentation made.
  EXPECT_FALSE(markerSurvived());

  // Shown after the hold without any further repaint, the window has its whole picture.
  ::SetWindowPos(hwnd(), HWND_TOPMOST, 40, 40, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  Pixels screen;
  const bool shown = PumpUntil([&] {
    screen = ReadScreen(40, 40, 160, 100);
    return Near(screen.at(40, 40), kRed, 8) && Near(screen.at(120, 80), 0xFF0000FF, 8);
  });
  EXPECT_TRUE(shown) << Hex(screen.at(40, 40)) << " " << Hex(screen.at(120, 80));

  // Held once it is on the screen, a repaint's changes wait too and come when the hold ends. The marker lies in
  // the bottom left corner, under the new box.
  constexpr Argb kGreen = 0xFF00FF00;
  {
    const HeldPresentation held(hwnd());
    // The marker is set after the hold begins, so the box's own repaint is what the checks below
    // test.
    markWindowBitmap();
    box(root, {0, 70, 40, 30}, kGreen);
    EXPECT_TRUE(markerSurvived()) << "a repaint's changes were presented while held";
  }
  // Ending the hold presents the box's change. The screen then shows green at window (20, 85) next
  // to the earlier red box.
  EXPECT_FALSE(markerSurvived());
  const bool changed = PumpUntil([&] {
    screen = ReadScreen(40, 40, 160, 100);
    return Near(screen.at(20, 85), kGreen, 8) && Near(screen.at(40, 40), kRed, 8);
  });
  EXPECT_TRUE(changed) << Hex(screen.at(20, 85)) << " " << Hex(screen.at(40, 40));
}

TEST_F(WindowBindingTest, TheFirstSizeMessageKeepsTheSurfacesAndLaterOnesRebuildThem) {
  attach(Layered::Yes);
  int child = box(root, {10, 10, 40, 40}, kRed);
  // Only resize events are recorded: the root's own resize and the child's parent-resize.
  record(root, {element_event::kResized});
  record(child, {element_event::kParentResized});
  auto* first = foreground();
  // This first size message carries the window's current 300 by 200 size. It keeps the same
  // foreground bitmap and raises nothing.
  send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
  EXPECT_EQ(foreground(), first);
  EXPECT_TRUE(events.empty());

  ::SetWindowPos(hwnd(), nullptr, 0, 0, 320, 240, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The real resize to 320 by 240 rebuilds the foreground at the new size, resizes the root and
  // repaints it. It raises kResized on the root with both values 0 and no parent-resize on the
  // child.
  Pixels picture = ReadPixels(foreground());
  EXPECT_EQ(picture.width, 320);
  EXPECT_EQ(picture.height, 240);
  EXPECT_EQ(GetRect(root), (FloatRect{0, 0, 320, 240}));
  EXPECT_PRED3(Near, picture.at(20, 20), kRed, 2) << "the root was repainted into the new picture";
  EXPECT_EQ(events, (std::vector<EventRecord>{{root, element_event::kResized, 0, 0}}));
}

TEST_F(WindowBindingTest, AFixedSizeRootKeepsItsSurfacesAndRect) {
  attach(Layered::No);
  // With a fixed size, neither a size message carrying no size nor a real resize rebuilds the
  // surfaces, changes the root rect or raises kResized.
  SetFixedSize(hwnd(), 1);
  record(root, {element_event::kResized});
  auto* first = foreground();
  send(WM_SIZE, SIZE_RESTORED, 0);
  ::SetWindowPos(hwnd(), nullptr, 0, 0, 320, 240, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 240));
  EXPECT_EQ(foreground(), first);
  EXPECT_EQ(GetRect(root), (FloatRect{0, 0, 300, 200}));
  EXPECT_TRUE(events.empty());
}

TEST_F(WindowBindingTest, AMinimisedLayeredWindowIsNotPresentedUntilRestored) {
  attach(Layered::Yes);
  // A fixed size keeps the window bitmap across size messages, so the marker tells presentation alone.
  SetFixedSize(hwnd(), 1);
  AddMinimisedEntry(hwnd(), 0);
  ::ShowWindow(hwnd(), SW_SHOWNOACTIVATE);

  // The minimise command sets the window's minimised flag, and while it is set neither a minimised
  // nor a restored size message presents.
  send(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_EQ(IsMinimised(hwnd()), 1);
  markWindowBitmap();
  send(WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_TRUE(markerSurvived());
  send(WM_SIZE, SIZE_RESTORED, 0);
  EXPECT_TRUE(markerSurvived());

  // Once the restore command clears the flag, a restored size message presents again.
  send(WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_EQ(IsMinimised(hwnd()), 0);
  markWindowBitmap();
  send(WM_SIZE, SIZE_RESTORED, 0);
  EXPECT_FALSE(markerSurvived());
}

TEST_F(WindowBindingTest, AnOrdinaryWindowPresentsOnPaintAndSize) {
  attach(Layered::No);
  // An ordinary window is not given WS_EX_LAYERED.
  EXPECT_EQ(::GetWindowLongPtrW(hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  ::ShowWindow(hwnd(), SW_SHOWNOACTIVATE);
  // UpdateWindow sends the pending paint straight to the window procedure, so the presentation has
  // happened by the time it returns.
  markWindowBitmap();
  ::InvalidateRect(hwnd(), nullptr, FALSE);
  ::UpdateWindow(hwnd());
  EXPECT_FALSE(markerSurvived());
  markWindowBitmap();
  // Unlike a minimised layered window, an ordinary one presents on a minimising size message too.
  send(WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_FALSE(markerSurvived());
}

TEST_F(WindowBindingTest, CloseThenDestroyReleasesTheTreeOnce) {
  attach(Layered::Yes);
  ::ShowWindow(hwnd(), SW_SHOWNOACTIVATE);
  int panel = box(root, {10, 10, 100, 100}, 0x80000000);
  int first = box(panel, {5, 5, 10, 10}, kRed);
  int second = box(root, {150, 10, 20, 20}, kRed);
  int inner = box(first, {1, 1, 2, 2}, kRed);
  // Only kClosing is recorded, and it arrives below as code 2.
  for (int id : {root, panel, first, second, inner}) record(id, {element_event::kClosing});

  HWND handle = hwnd();
  ::SendMessageW(handle, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(handle)) << "the default procedure destroyed the window after the close";
  // Collected level by level (root; panel, second; first; inner) and closed from the last collected up.
  EXPECT_EQ(events, (std::vector<EventRecord>{{inner, 2, 0, 0},
                                              {first, 2, 0, 0},
                                              {second, 2, 0, 0},
                                              {panel, 2, 0, 0},
                                              {root, 2, 0, 0}}));
  // No element of the destroyed window is left in the table.
  EXPECT_EQ(std::count_if(ElementTable().begin(), ElementTable().end(),
                          [&](const Element& e) { return e.window == handle; }),
            0);
}

TEST_F(WindowBindingTest, AReleasedWindowKeepsAnsweringAndRaisesNothing) {
  attach(Layered::Yes);
  int child = box(root, {10, 10, 100, 100}, kRed);
  record(child, {element_event::kClosing, element_event::kLeftDown});
  // WM_DESTROY is sent directly, so the window stays alive while its tree is released. Only
  // child's closing is raised, the root, foreground bitmap and memory DC properties go to 0, and
  // the window is hidden.
  send(WM_DESTROY, 0, 0);
  EXPECT_EQ(events.size(), 1u);
  EXPECT_EQ(property(p::kRootElement), 0);
  EXPECT_EQ(property(p::kForegroundBitmap), 0);
  EXPECT_EQ(property(p::kMemoryDc), 0);
  EXPECT_FALSE(::IsWindowVisible(hwnd()));

  // A second destroy and a press after the release raise nothing more, and the press still returns
  // the previous procedure's answer.
  send(WM_DESTROY, 0, 0);
  EXPECT_EQ(send(WM_LBUTTONDOWN, 0, At(50, 50)), TestWindow::kAnswer);
  EXPECT_EQ(events.size(), 1u);

  // Attached again, the window gets a new tree and is still subclassed once.
  int again = AttachWindow(hwnd(), Layered::Yes);
  // WM_USER + 1 returning kAnswer shows messages still reach the window's own procedure after
  // reattaching.
  EXPECT_NE(again, root);
  EXPECT_EQ(send(WM_USER + 1, 0, 0), TestWindow::kAnswer);
}

}  // namespace
}  // namespace tvl::test
