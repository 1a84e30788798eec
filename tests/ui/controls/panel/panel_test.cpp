// Panels in a real bound window: what their bitmap shows over a backdrop, that the mouse passes through them,
// and their life cycle.

#include "bound_window_fixture.h"

#include "ui/controls/panel/panel.h"
#include "ui/runtime/window_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tvl::test {
namespace {

namespace ev = element_event;
namespace p = window_property;

// Colours are ARGB with alpha in the top byte. The probes compare window pixels with them through
// Near, which allows a small difference per channel, so blending and rounding still pass.
constexpr Argb kGrey = 0xFF808080;
constexpr Argb kRed = 0xFFFF0000;
constexpr Argb kBlue = 0xFF0000FF;
constexpr Argb kGreen = 0xFF00FF00;

// The panel lies at (kX, kY), kWidth × kHeight, over an opaque grey backdrop.
constexpr int kX = 40;
constexpr int kY = 30;
constexpr int kWidth = 60;
constexpr int kHeight = 40;

// Builds a width × height bitmap of a single colour and returns it encoded as PNG bytes, ready to
// pass as pictureData. The bitmap itself is only needed for the encoding.
Bytes SolidPng(int width, int height, Argb colour) {
  GdipBitmap bitmap = PatternBitmap(width, height, [colour](int, int) { return colour; });
  return EncodePng(bitmap.get());
}

// Binds a test window, then adds a grey box under the panel's spot before any panel exists. Any
// panel pixel that draws nothing therefore reads as kGrey.
class PanelTest : public BoundWindowTest {
 protected:
  void SetUp() override {
    // The window must be attached before box or make can add elements to root.
    attach(Layered::Yes);
    backdrop = box(root, {20, 20, 120, 80}, kGrey);
  }
  // Notification handlers that the tests register live in a table keyed by window handle. Erasing
  // this window's entries keeps them from firing for a later window that is given the same handle.
  void TearDown() override {
    auto& table = WindowNotificationTable();
    table.erase(std::remove_if(table.begin(), table.end(),
                               [this](const WindowNotificationEntry& e) { return e.window == hwnd(); }),
                table.end());
  }

  // Reads the window's picture from its property on every call, so probes always see the bitmap as
  // it is now.
  Gdiplus::GpBitmap* foreground() const {
    return reinterpret_cast<Gdiplus::GpBitmap*>(property(p::kForegroundBitmap));
  }
  // A pixel of the window picture, in panel coordinates.
  std::uint32_t at(int x, int y) const { return ReadPixels(foreground()).at(kX + x, kY + y); }

  // Copies the caller's looks and overrides any placement, so every panel lands at (kX, kY) with
  // size kWidth × kHeight under root. It returns what create returns, and the tests treat 0 as
  // failure.
  int make(Panel& target, const PanelCreateArgs& looks) {
    PanelCreateArgs args = looks;
    args.placement.parent = root;
    args.placement.left = kX;
    args.placement.top = kY;
    args.placement.width = kWidth;
    args.placement.height = kHeight;
    return target.create(args);
  }

  // The grey box's element id. The mouse test records events against it.
  int backdrop = 0;
  // Shared by the single-panel tests. The look table builds a fresh Panel for each case instead.
  Panel panel;
};

// A point in panel coordinates and the colour expected there. at() adds kX and kY to reach window
// coordinates.
struct Probe {
  int x;
  int y;
  std::uint32_t colour;
};

enum class Picture { None, Red, Undecodable };

// One row of the look table. naturalSize goes to create unchanged; in these rows 1 keeps the
// picture at its own 10 × 10 size and 0 stretches it.
struct LookCase {
  const char* name;
  std::optional<Argb> fill;
  std::optional<Argb> border;
  Picture picture;
  int naturalSize;
  std::vector<Probe> probes;
};

TEST_F(PanelTest, PictureFillAndBorderMakeTheLook) {
  const Bytes red = SolidPng(10, 10, kRed);
  const Bytes undecodable = ToBytes("not a picture");
  // Blue at half strength over red on an opaque ground: half of each.
  const std::uint32_t tinted = 0xFF7F0080;
  // Example trace for "picture at its own size": the red picture covers (5, 5) only, so (30, 20)
  // still shows grey through the default fill. When stretched, red reaches (50, 30) as well.
  const LookCase cases[] = {
      {"defaults show the backdrop", {}, {}, Picture::None, 0, {{0, 0, kGrey}, {30, 20, kGrey}}},
      {"opaque fill and border",
       kBlue,
       kGreen,
       Picture::None,
       0,
       {{0, 0, kGreen}, {kWidth - 1, kHeight - 1, kGreen}, {kWidth - 1, 20, kGreen}, {30, 0, kGreen},
        {1, 1, kBlue}, {kWidth - 2, kHeight - 2, kBlue}, {30, 20, kBlue}}},
      {"stretched picture under the default fill", {}, {}, Picture::Red, 0, {{30, 20, kRed}, {50, 30, kRed}}},
      {"picture at its own size", {}, {}, Picture::Red, 1, {{5, 5, kRed}, {30, 20, kGrey}}},
      {"opaque fill hides the picture", kBlue, {}, Picture::Red, 0, {{30, 20, kBlue}}},
      {"half-transparent fill tints it", 0x800000FF, {}, Picture::Red, 0, {{30, 20, tinted}}},
      {"undecodable picture is skipped", kBlue, kGreen, Picture::Undecodable, 0, {{0, 0, kGreen}, {30, 20, kBlue}}},
  };
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.name);
    Panel target;
    PanelCreateArgs args{.fillColour = c.fill, .borderColour = c.border, .naturalSize = c.naturalSize};
    if (c.picture == Picture::Red) args.pictureData = red;
    if (c.picture == Picture::Undecodable) args.pictureData = undecodable;
    // Creation must succeed for each case, or its probes would only read the backdrop.
    ASSERT_NE(make(target, args), 0);
    for (const Probe& probe : c.probes) {
      SCOPED_TRACE(testing::Message() << "at " << probe.x << ", " << probe.y);
      EXPECT_PRED3(Near, at(probe.x, probe.y), probe.colour, 3) << Hex(at(probe.x, probe.y));
    }
    // Destroying the panel before the next case means the next case is probed over the bare
    // backdrop. The check that follows proves destroy repaints that spot.
    target.destroy();
    EXPECT_PRED3(Near, at(30, 20), kGrey, 2) << "destroy leaves the backdrop as it was";
  }
}

TEST_F(PanelTest, TheMouseGoesThroughAndNothingIsRaised) {
  ASSERT_NE(make(panel, {.fillColour = kBlue}), 0);
  record(backdrop, {ev::kLeftDown, ev::kLeftUp});
  std::vector<int> notifications;
  // Registers a handler for every notification code from kLeftDown to kMouseMove on this window.
  // Any notification the panel raises lands in notifications.
  for (int code = window_notification::kLeftDown; code <= window_notification::kMouseMove; ++code) {
    AddNotificationHandler(code, hwnd(), MakeBoundCallable(4, [&](const CallArguments& a) {
                             notifications.push_back(a[1]);
                             return 0;
                           }));
  }
  send(WM_MOUSEMOVE, 0, At(kX + 10, kY + 10));
  send(WM_LBUTTONDOWN, MK_LBUTTON, At(kX + 10, kY + 10));
  send(WM_LBUTTONUP, 0, At(kX + 10, kY + 10));
  // The panel lets hits through, so the backdrop receives the button events. Packed(30, 20) is the
  // window point (kX + 10, kY + 10) = (50, 40) minus the backdrop's origin (20, 20).
  EXPECT_EQ(events, (std::vector<EventRecord>{{backdrop, ev::kLeftDown, Packed(30, 20), backdrop},
                                              {backdrop, ev::kLeftUp, backdrop, Packed(30, 20)}}));

  // Even events handed to its element directly change nothing but event 2.
  const int position = FindElement(panel.elementId());
  // Sends every mouse event straight to the panel's element slot. The checks below show that none
  // of them raises a notification, hides the panel or changes its look.
  for (int event : {ev::kMouseMove, ev::kMouseEnter, ev::kMouseLeave, ev::kLeftDown, ev::kLeftUp,
                    ev::kLeftDoubleClick, ev::kRightDown, ev::kRightUp, ev::kRightDoubleClick}) {
    SendEvent(position, event, 0, 0);
  }
  EXPECT_TRUE(notifications.empty());
  EXPECT_EQ(panel.visible(), 1);
  EXPECT_PRED3(Near, at(30, 20), kBlue, 2);
  // Only this event ends the panel. It clears the panel's element id without a call to destroy.
  SendEvent(position, ev::kClosing, 0, 0);
  EXPECT_EQ(panel.elementId(), 0);
}

TEST_F(PanelTest, ResizingStretchesTheBitmapWithoutRenderingAgain) {
  ASSERT_NE(make(panel, {.fillColour = kBlue, .borderColour = kGreen}), 0);
  // The bitmap the panel rendered for its fill and border. The checks below compare it by pointer
  // and size after the resize.
  Gdiplus::GpImage* bitmap = panel.imageObject();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(panel.width(kWidth * 2), kWidth * 2);
  EXPECT_EQ(panel.imageObject(), bitmap);
  // The same 60-pixel-wide object now covers a 120-pixel element, so the bitmap is scaled on
  // screen and never redrawn at the new width.
  EXPECT_EQ(ImageWidth(bitmap), kWidth);
  // The old right border column is now inside; the border is stretched to the new edge.
  EXPECT_PRED3(Near, at(kWidth - 1, 20), kBlue, 3);
  // Stretching blends the outermost column with what lies outside the bitmap, so only its hue is certain.
  const std::uint32_t edge = at(2 * kWidth - 1, 20);
  // Green sits in bits 8..15 and blue in the low byte. Green must exceed blue by more than 0x40,
  // which shows the edge comes from the green border rather than the blue fill.
  EXPECT_GT((edge >> 8) & 0xFF, (edge & 0xFF) + 0x40) << Hex(edge);
  EXPECT_PRED3(Near, at(0, 20), kGreen, 3);
}

TEST_F(PanelTest, LifeCycle) {
  // Before create, the getters report -1, 0 or null, and the width setter returns -1 instead of
  // resizing.
  EXPECT_EQ(panel.left(), -1);
  EXPECT_EQ(panel.width(5), -1);
  EXPECT_EQ(panel.visible(), 0);
  EXPECT_EQ(panel.imageObject(), nullptr);

  const int id = make(panel, {.fillColour = kBlue, .visible = 0});
  ASSERT_NE(id, 0);
  // A second create on a live panel returns the same id and ignores its arguments. The panel stays
  // hidden, and it turns blue, not red, once made visible.
  EXPECT_EQ(make(panel, {.fillColour = kRed}), id) << "a second create keeps the panel";
  EXPECT_EQ(panel.visible(), 0);
  EXPECT_PRED3(Near, at(30, 20), kGrey, 2);
  EXPECT_EQ(panel.visible(1), 1);
  EXPECT_PRED3(Near, at(30, 20), kBlue, 2);
  // nullopt leaves top and width as they were. Only left and height change.
  panel.move(kX + 5, std::nullopt, std::nullopt, 30);
  EXPECT_EQ(panel.left(), kX + 5);
  EXPECT_EQ(panel.height(), 30);

  // A picture of the caller's takes the bitmap's place and belongs to the panel from then on.
  panel.setImageObject(PatternBitmap(4, 4, [](int, int) { return kRed; }).release());
  EXPECT_PRED3(Near, at(30, 20), kRed, 2);
  // Passing null does not leave the panel without an image. Some image object is still reported
  // afterwards.
  panel.setImageObject(nullptr);
  EXPECT_NE(panel.imageObject(), nullptr);

  panel.destroy();
  EXPECT_EQ(panel.elementId(), 0);
  EXPECT_EQ(panel.imageObject(), nullptr);
  EXPECT_EQ(panel.left(), -1);
  EXPECT_PRED3(Near, at(30, 20), kGrey, 2);
  // The element record stays in the table after destroy, with its image cleared and every
  // handler's callable empty, so nothing can call back into the panel.
  const Element& record = ElementAt(FindElement(id));
  EXPECT_EQ(record.image, nullptr);
  EXPECT_TRUE(std::none_of(record.handlers.begin(), record.handlers.end(),
                           [](const ElementHandler& h) { return static_cast<bool>(h.callable); }));

  const int again = make(panel, {.fillColour = kGreen});
  // A panel recreated after destroy gets a new element, not the old id.
  EXPECT_NE(again, id);
  EXPECT_PRED3(Near, at(30, 20), kGreen, 2);

  // Closing the window releases the panel through event 2.
  Panel second;
  ASSERT_NE(make(second, {.fillColour = kRed}), 0);
  ::DestroyWindow(hwnd());
  EXPECT_EQ(panel.elementId(), 0);
  EXPECT_EQ(panel.imageObject(), nullptr);
  EXPECT_EQ(second.elementId(), 0);
  EXPECT_EQ(FindElement(again), 0);
}

}  // namespace
}  // namespace tvl::test
