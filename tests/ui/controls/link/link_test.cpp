// Links in a real bound window under real GDI+: the colour and underline each mouse state paints, the visited
// look, the order of click callback, address opening and window notifications, the slide, and the life cycle.
// Addresses go to a recording opener, so no browser starts.

#include "ui/controls/link/link.h"

#include "bound_window_fixture.h"

#include "ui/controls/link/url_opener.h"
#include "ui/runtime/window_tables.h"
#include "ui/window/window_property_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tvl::test {
namespace {

namespace p = window_property;

constexpr int kX = 20;
constexpr int kY = 20;
constexpr int kWidth = 150;
constexpr int kHeight = 40;

// What the text looks like: the colour of its most opaque pixel, and whether the font the element paints with is
// underlined. Wine's GDI+ draws no underline, so the font object stands in for the pixels there.
struct Look {
  int inkCount = 0;
  std::uint32_t colour = 0;
  bool underlined = false;
};

class RecordingOpener final : public UrlOpener {
 public:
  explicit RecordingOpener(std::vector<std::string>& log) : log_(log) {}
  void open(std::string_view url) override { log_.push_back("open " + std::string(url)); }

 private:
  std::vector<std::string>& log_;
};

class LinkTest : public BoundWindowTest {
 protected:
  void SetUp() override {
    attach(Layered::Yes, 300, 120);
    for (int code = window_notification::kLeftDown; code <= window_notification::kMouseMove; ++code) {
      AddNotificationHandler(code, hwnd(), MakeBoundCallable(4, [this](const CallArguments& a) {
                               log.push_back("notify " + std::to_string(a[1]) + " kind " + std::to_string(a[2]) +
                                             (a[0] == link.elementId() ? "" : " from elsewhere"));
                               return 0;
                             }));
    }
    SetUrlOpener(&opener);
  }

  void TearDown() override {
    SetUrlOpener(nullptr);
    // The table is process-wide and a later window may get this handle again.
    std::erase_if(WindowNotificationTable(),
                  [this](const WindowNotificationEntry& entry) { return entry.window == hwnd(); });
  }

  LinkCreateArgs args() const {
    return {.placement = {root, kX, kY, kWidth, kHeight}, .text = "oooo",
            .textStyle = {.fontSize = 20}};
  }

  // The real cursor is somewhere else: a mouse-leave tracking request would end every hover at once.
  void enter() {
    SetWindowProperty(hwnd(), p::kMouseInside, 1);
    send(WM_MOUSEMOVE, 0, At(kX + 30, kY + 20));
  }
  // Onto the root, well away from the text wherever it slid to.
  void leave() { send(WM_MOUSEMOVE, 0, At(kX + 30, kY + kHeight + 30)); }
  void press() {
    forgetLastPress();
    send(WM_LBUTTONDOWN, MK_LBUTTON, At(kX + 30, kY + 20));
  }
  void release() { send(WM_LBUTTONUP, 0, At(kX + 30, kY + 20)); }
  void click() {
    press();
    release();
  }

  Look look() const {
    const Pixels pixels = ReadPixels(GetWindowPointer<Gdiplus::GpBitmap*>(hwnd(), p::kForegroundBitmap));
    Look result;
    for (int y = kY; y < kY + kHeight; ++y) {
      for (int x = kX; x < kX + kWidth + 10; ++x) {
        const std::uint32_t v = pixels.at(x, y);
        if ((v >> 24) < 0x80) continue;
        ++result.inkCount;
        if ((v >> 24) > (result.colour >> 24)) result.colour = v;
      }
    }
    const Element* element = FindElementRecord(link.elementId());
    INT style = 0;
    if (element != nullptr && element->font != nullptr) gdip::GdipGetFontStyle(element->font, &style);
    result.underlined = (style & Gdiplus::FontStyleUnderline) != 0;
    return result;
  }

  void expectLook(Argb colour, bool underlined) const {
    const Look shown = look();
    ASSERT_GT(shown.inkCount, 0);
    EXPECT_PRED3(Near, shown.colour, colour, 0x30) << Hex(shown.colour) << " for " << Hex(colour);
    EXPECT_EQ(shown.underlined, underlined);
  }

  BoundCallable clickRecorder() {
    return MakeBoundCallable(0, [this](const CallArguments&) {
      log.push_back("click");
      return 0;
    });
  }

  std::vector<std::string> log;
  RecordingOpener opener{log};
  Link link;
};

TEST_F(LinkTest, TheMouseDecidesColourAndUnderline) {
  struct Colours {
    const char* name;
    std::optional<Argb> normal, hover, visited, pressed;
    Argb shownNormal, shownHover, shownVisited, shownPressed;
  };
  const Colours sets[] = {
      // RGB(0, 96, 192), RGB(128, 0, 0) and RGB(0, 0, 255) made opaque.
      {"defaults", {}, {}, {}, {}, 0xFF000000, 0xFF0060C0, 0xFF800000, 0xFF0000FF},
      {"given", 0xFFC00000, 0xFF00A000, 0xFF8000C0, 0xFFE0A000, 0xFFC00000, 0xFF00A000, 0xFF8000C0, 0xFFE0A000},
      // Only the underline tells hover from normal here, so leaving must still take it away.
      {"hover as normal", 0xFF00A000, 0xFF00A000, {}, {}, 0xFF00A000, 0xFF00A000, 0xFF800000, 0xFF0000FF},
  };
  for (const Colours& set : sets) {
    SCOPED_TRACE(set.name);
    LinkCreateArgs a = args();
    a.textStyle.textColour = set.normal;
    a.hoverColour = set.hover;
    a.visitedColour = set.visited;
    a.pressedColour = set.pressed;
    ASSERT_NE(link.create(a), 0);
    struct Step {
      const char* name;
      std::function<void()> act;
      Argb colour;
      bool underlined;
    };
    const Step steps[] = {
        {"created", [] {}, set.shownNormal, false},
        {"enter", [this] { enter(); }, set.shownHover, true},
        {"leave", [this] { leave(); }, set.shownNormal, false},
        {"enter again", [this] { enter(); }, set.shownHover, true},
        {"press", [this] { press(); }, set.shownPressed, true},
        {"release", [this] { release(); }, set.shownVisited, false},
        {"leave visited", [this] { leave(); }, set.shownVisited, false},
        {"hover visited", [this] { enter(); }, set.shownHover, true},
        {"leave visited again", [this] { leave(); }, set.shownVisited, false},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      step.act();
      expectLook(step.colour, step.underlined);
    }
    EXPECT_EQ(link.left(), kX) << "no slide unless asked for";
    link.destroy();
  }
}

TEST_F(LinkTest, AClickCallsBackThenOpensThenNotifiesAsItsLabel) {
  LinkCreateArgs a = args();
  a.url = "https://example.com/agreement";
  ASSERT_NE(link.create(a), 0);
  link.setClickCallback(clickRecorder());
  enter();
  click();
  EXPECT_EQ(log, (std::vector<std::string>{"notify 8 kind 1", "notify 2 kind 1", "click",
                                           "open https://example.com/agreement", "notify 3 kind 1"}));

  struct Row {
    const char* name;
    int noOpen;
    std::string url;
    bool opens;
  };
  const Row rows[] = {
      {"no open", 1, "https://example.com/agreement", false},
      {"open again", 0, "https://example.com/agreement", true},
      {"empty address", 0, "", false},
      {"a program, not a web address", 0, "C:\\Windows\\system32\\calc.exe", false},
      {"a local file", 0, "file:///C:/Windows/win.ini", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    link.setNoOpen(row.noOpen);
    link.setUrl(row.url);
    log.clear();
    click();
    std::vector<std::string> expected = {"notify 2 kind 1", "click"};
    if (row.opens) expected.push_back("open " + row.url);
    expected.push_back("notify 3 kind 1");
    EXPECT_EQ(log, expected);
  }
}

TEST_F(LinkTest, SetColoursAppliesTheLookOfTheLastState) {
  LinkCreateArgs a = args();
  a.pressedColour = 0xFFE0A000;
  a.visitedColour = 0xFF8000C0;
  ASSERT_NE(link.create(a), 0);

  link.setColours(0xFFC00000, std::nullopt, std::nullopt, 0xFFE0A000);
  expectLook(0xFFC00000, false);
  enter();
  link.setColours(std::nullopt, 0xFF00A000, std::nullopt, 0xFFE0A000);
  expectLook(0xFF00A000, true);
  press();
  expectLook(0xFFE0A000, true);
  // A pressed colour not given goes back to opaque blue.
  link.setColours();
  expectLook(0xFF0000FF, true);
  release();
  leave();
  expectLook(0xFF8000C0, false);
  link.setColours(std::nullopt, std::nullopt, 0xFF006060);
  expectLook(0xFF006060, false);
  enter();
  expectLook(0xFF00A000, true);
  leave();
  expectLook(0xFF006060, false);
}

class LinkSlideTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    LinkCreateArgs a = args();
    a.slide = 1;
    id = link.create(a);
    ASSERT_NE(id, 0);
    SetHandler(id, element_event::kMoved, MakeBoundCallable(3, [this](const CallArguments& c) {
                 lefts.push_back(c[2] & 0xFFFF);
                 return 0;
               }));
  }

  int id = 0;
  std::vector<int> lefts;
};

TEST_F(LinkSlideTest, HoverSlidesFivePixelsRightAndLeavingSlidesBack) {
  enter();
  EXPECT_EQ(lefts, (std::vector<int>{kX + 1, kX + 2, kX + 3, kX + 4, kX + 5}));
  EXPECT_EQ(link.left(), kX + 5);
  expectLook(link_colour::kHover, true);
  press();
  release();
  EXPECT_EQ(link.left(), kX + 5) << "a click does not slide";
  lefts.clear();
  leave();
  EXPECT_EQ(lefts, (std::vector<int>{kX + 4, kX + 3, kX + 2, kX + 1, kX}));
  EXPECT_EQ(link.left(), kX);
}

TEST_F(LinkSlideTest, AQuickEnterAndLeaveEndsWhereItStarted) {
  SetWindowProperty(hwnd(), p::kMouseInside, 1);
  ::PostMessageW(hwnd(), WM_MOUSEMOVE, 0, At(kX + 30, kY + 20));
  ::PostMessageW(hwnd(), WM_MOUSEMOVE, 0, At(kX + 30, kY + kHeight + 30));
  // The leave arrives while the slide to the right still runs: the window handles messages meanwhile.
  PumpUntil([&] { return lefts.size() >= 10; }, 3000);
  PumpUntil([] { return false; }, 100);
  ASSERT_FALSE(lefts.empty());
  EXPECT_EQ(*std::max_element(lefts.begin(), lefts.end()), kX + 5);
  EXPECT_EQ(link.left(), kX);
  expectLook(link_colour::kNormal, false);
  enter();
  EXPECT_EQ(link.left(), kX + 5) << "the next hover still slides";
}

TEST_F(LinkSlideTest, ClosingTheWindowDuringASlideEndsIt) {
  SetWindowProperty(hwnd(), p::kMouseInside, 1);
  ::PostMessageW(hwnd(), WM_MOUSEMOVE, 0, At(kX + 30, kY + 20));
  ::PostMessageW(hwnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return link.elementId() == 0; }));
  PumpUntil([] { return false; }, 100);
  EXPECT_LT(lefts.size(), 5u);

  // The link works again on another window.
  TestWindow other(450, 100, 300, 120);
  const int otherRoot = AttachWindow(other.get(), Layered::Yes);
  LinkCreateArgs a = args();
  a.placement.parent = otherRoot;
  a.slide = 1;
  ASSERT_NE(link.create(a), 0);
  SetWindowProperty(other.get(), p::kMouseInside, 1);
  ::SendMessageW(other.get(), WM_MOUSEMOVE, 0, At(kX + 30, kY + 20));
  EXPECT_EQ(link.left(), kX + 5);
}

TEST_F(LinkTest, DestroyResetsEverythingAndCreateStartsAfresh) {
  LinkCreateArgs a = args();
  a.url = "https://example.com/first";
  const int first = link.create(a);
  ASSERT_NE(first, 0);
  LinkCreateArgs other = args();
  other.text = "other";
  EXPECT_EQ(link.create(other), first);
  EXPECT_EQ(GetText(first), "oooo");
  link.setClickCallback(clickRecorder());
  link.setNoOpen(1);
  link.setTag(7);
  link.setTagText("tag");
  enter();
  click();
  leave();
  expectLook(link_colour::kVisited, false);

  link.destroy();
  EXPECT_EQ(link.elementId(), 0);
  EXPECT_EQ(link.url(), "");
  EXPECT_EQ(link.tag(), 0);
  EXPECT_EQ(link.tagText(), "");
  EXPECT_FALSE(IsShown(first));
  EXPECT_EQ(FindElementRecord(first)->font, nullptr);
  EXPECT_EQ(look().inkCount, 0);

  a.url = "https://example.com/second";
  const int second = link.create(a);
  ASSERT_NE(second, 0);
  EXPECT_NE(second, first);
  expectLook(link_colour::kNormal, false);
  log.clear();
  enter();
  click();
  // No click callback any more, and opening is allowed again.
  EXPECT_EQ(log, (std::vector<std::string>{"notify 8 kind 1", "notify 2 kind 1", "open https://example.com/second",
                                           "notify 3 kind 1"}));
  link.destroy();

  a.placement.parent = 5000000;
  EXPECT_EQ(link.create(a), 0) << "no parent, no link";
}

}  // namespace
}  // namespace tvl::test
