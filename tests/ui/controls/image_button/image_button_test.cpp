// The image button on a real bound window driven by real mouse messages: its look per state read back from the
// foreground bitmap, its callbacks and window notifications in order, and what destroy, a second create and
// closing the window leave behind.

#include "bound_window_fixture.h"

#include "ui/runtime/image_bytes.h"
#include "ui/runtime/window_tables.h"
#include "ui/controls/image_button/image_button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace tvl::test {
namespace {

namespace p = window_property;

constexpr Argb kNormal = 0xFFE02020;
constexpr Argb kHover = 0xFF20C020;
constexpr Argb kPressed = 0xFF2040E0;
constexpr Argb kDisabled = 0xFF808080;
constexpr Argb kReplaced = 0xFFE0C020;
constexpr int kKind = 11;

Bytes SolidPng(Argb colour, int width = 32, int height = 28) {
  GdipBitmap bitmap = PatternBitmap(width, height, [colour](int, int) { return colour; });
  return EncodePng(bitmap.get());
}

// Who was told: the state callback, the click callback or the window's notification handler.
enum class To { State, Click, Window };

struct Call {
  To to;
  int element;
  int code;
  int third;
  friend bool operator==(const Call&, const Call&) = default;
};

void PrintTo(const Call& c, std::ostream* out) {
  static const char* const kNames[] = {"state", "click", "window"};
  *out << "{" << kNames[static_cast<int>(c.to)] << ", " << c.element << ", " << c.code << ", " << c.third << "}";
}

// One message and what it must leave: the colour at the button's centre and the calls it made.
struct Step {
  const char* name;
  UINT message;
  WPARAM wParam;
  int x;
  int y;
  Argb look;
  std::vector<Call> calls;
};

class ImageButtonTest : public BoundWindowTest {
 protected:
  // The button sits at (20, 20); a 32 x 28 button has its centre at (36, 34). (150, 100) is bare root.
  static constexpr int kCentreX = 36;
  static constexpr int kCentreY = 34;
  static constexpr int kAwayX = 150;
  static constexpr int kAwayY = 100;

  void SetUp() override {
    // Handles of windows from earlier tests may come back, and their handlers would be found first.
    WindowNotificationTable().clear();
    attach(Layered::Yes);
    background = colourAt(kCentreX, kCentreY);
    loadedBefore = LoadedImageCount();
    for (int code = 2; code <= 8; ++code) AddNotificationHandler(code, hwnd(), recorder(To::Window));
  }
  void TearDown() override { WindowNotificationTable().clear(); }

  BoundCallable recorder(To to) {
    return MakeBoundCallable(4, [this, to](const CallArguments& a) {
      calls.push_back({to, a[0], a[1], a[2]});
      return 0;
    });
  }

  int createListened(ImageButton& target, ImageButtonCreateArgs args) {
    args.placement.parent = root;
    int id = target.create(args);
    target.setStateCallback(recorder(To::State));
    target.setClickCallback(recorder(To::Click));
    return id;
  }

  ImageButtonCreateArgs allFour() {
    return {.placement = {root, 20, 20}, .normalImage = normal, .hoverImage = hover, .pressedImage = pressed,
            .disabledImage = disabled};
  }

  Argb colourAt(int x, int y) const {
    return ReadPixels(reinterpret_cast<Gdiplus::GpBitmap*>(property(p::kForegroundBitmap))).at(x, y);
  }

  void expectLook(Argb expected, int x = kCentreX, int y = kCentreY) const {
    Argb actual = colourAt(x, y);
    EXPECT_TRUE(Near(actual, expected)) << "at (" << x << ", " << y << "): " << Hex(actual) << ", expected "
                                        << Hex(expected);
  }

  void run(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      calls.clear();
      send(step.message, step.wParam, At(step.x, step.y));
      EXPECT_EQ(calls, step.calls);
      expectLook(step.look);
    }
  }

  const Bytes normal = SolidPng(kNormal);
  const Bytes hover = SolidPng(kHover);
  const Bytes pressed = SolidPng(kPressed);
  const Bytes disabled = SolidPng(kDisabled);
  Argb background = 0;
  std::size_t loadedBefore = 0;
  std::vector<Call> calls;
  ImageButton button;
};

TEST_F(ImageButtonTest, EveryMouseEventShowsItsImageAndCallsBackBeforeTheWindowHears) {
  const int id = createListened(button, allFour());
  expectLook(kNormal);
  const int cx = kCentreX;
  const int cy = kCentreY;
  run({
      {"enter", WM_MOUSEMOVE, 0, cx, cy, kHover, {{To::State, id, 1, kKind}}},
      {"move inside", WM_MOUSEMOVE, 0, cx + 1, cy, kHover, {}},
      {"left down", WM_LBUTTONDOWN, MK_LBUTTON, cx, cy, kPressed,
       {{To::State, id, 2, kKind}, {To::Click, id, 2, kKind}, {To::Window, id, 2, kKind}}},
      {"left up", WM_LBUTTONUP, 0, cx, cy, kHover, {{To::Click, id, 3, 0}, {To::Window, id, 3, kKind}}},
      {"left double click", WM_LBUTTONDBLCLK, MK_LBUTTON, cx, cy, kHover,
       {{To::State, id, 2, kKind}, {To::Click, id, 4, kKind}, {To::Window, id, 4, kKind}}},
      {"right down", WM_RBUTTONDOWN, MK_RBUTTON, cx, cy, kHover,
       {{To::Click, id, 5, kKind}, {To::Window, id, 5, kKind}}},
      {"right up", WM_RBUTTONUP, 0, cx, cy, kHover, {{To::Click, id, 6, kKind}, {To::Window, id, 6, kKind}}},
      {"right double click", WM_RBUTTONDBLCLK, MK_RBUTTON, cx, cy, kHover,
       {{To::Click, id, 7, kKind}, {To::Window, id, 7, kKind}}},
      {"wheel", WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), kLeft + cx, kTop + cy, kHover, {}},
      {"leave", WM_MOUSEMOVE, 0, kAwayX, kAwayY, kNormal, {{To::State, id, 0, kKind}}},
  });
}

TEST_F(ImageButtonTest, OnlyAReleaseOverTheButtonIsItsClick) {
  const int id = createListened(button, allFour());
  const int cx = kCentreX;
  const int cy = kCentreY;
  run({
      {"enter", WM_MOUSEMOVE, 0, cx, cy, kHover, {{To::State, id, 1, kKind}}},
      {"press here", WM_LBUTTONDOWN, MK_LBUTTON, cx, cy, kPressed,
       {{To::State, id, 2, kKind}, {To::Click, id, 2, kKind}, {To::Window, id, 2, kKind}}},
      {"drag out", WM_MOUSEMOVE, MK_LBUTTON, kAwayX, kAwayY, kNormal, {{To::State, id, 0, kKind}}},
      {"release there", WM_LBUTTONUP, 0, kAwayX, kAwayY, kNormal, {}},
      {"press there", WM_LBUTTONDOWN, MK_LBUTTON, kAwayX, kAwayY, kNormal, {}},
      {"drag in", WM_MOUSEMOVE, MK_LBUTTON, cx, cy, kHover, {{To::State, id, 1, kKind}}},
      {"release here", WM_LBUTTONUP, 0, cx, cy, kHover, {{To::Click, id, 3, 0}, {To::Window, id, 3, kKind}}},
  });
}

TEST_F(ImageButtonTest, MissingStateImagesFallBackToTheNormalOneButStillReport) {
  const int id = createListened(button, {.placement = {.left = 20, .top = 20}, .normalImage = normal});
  const int cx = kCentreX;
  const int cy = kCentreY;
  run({
      {"enter", WM_MOUSEMOVE, 0, cx, cy, kNormal, {{To::State, id, 1, kKind}}},
      {"left down", WM_LBUTTONDOWN, MK_LBUTTON, cx, cy, kNormal,
       {{To::State, id, 2, kKind}, {To::Click, id, 2, kKind}, {To::Window, id, 2, kKind}}},
      {"left up", WM_LBUTTONUP, 0, cx, cy, kNormal, {{To::Click, id, 3, 0}, {To::Window, id, 3, kKind}}},
  });
  EXPECT_EQ(button.disabled(1), 1);
  expectLook(kNormal);
}

TEST_F(ImageButtonTest, ADisabledButtonIgnoresTheMouseButStillGoesWithItsWindow) {
  createListened(button, allFour());
  send(WM_MOUSEMOVE, 0, At(kCentreX, kCentreY));
  EXPECT_EQ(button.disabled(1), 1);
  expectLook(kDisabled);
  const int cx = kCentreX;
  const int cy = kCentreY;
  run({
      {"left down", WM_LBUTTONDOWN, MK_LBUTTON, cx, cy, kDisabled, {}},
      {"left up", WM_LBUTTONUP, 0, cx, cy, kDisabled, {}},
      {"left double click", WM_LBUTTONDBLCLK, MK_LBUTTON, cx, cy, kDisabled, {}},
      {"right down", WM_RBUTTONDOWN, MK_RBUTTON, cx, cy, kDisabled, {}},
      {"right up", WM_RBUTTONUP, 0, cx, cy, kDisabled, {}},
      {"right double click", WM_RBUTTONDBLCLK, MK_RBUTTON, cx, cy, kDisabled, {}},
      {"leave", WM_MOUSEMOVE, 0, kAwayX, kAwayY, kDisabled, {}},
      {"enter", WM_MOUSEMOVE, 0, cx, cy, kDisabled, {}},
  });

  // Enabling goes back to the normal image although the mouse is over the button.
  EXPECT_EQ(button.disabled(0), 0);
  expectLook(kNormal);
  EXPECT_EQ(button.disabled(1), 1);

  send(WM_CLOSE, 0, 0);
  EXPECT_EQ(button.elementId(), 0);
  EXPECT_EQ(button.disabled(), 0);
  EXPECT_EQ(LoadedImageCount(), loadedBefore);
}

TEST_F(ImageButtonTest, CreateSizesTheElementFromTheNormalImageUnlessTold) {
  const Bytes text = ToBytes("not an image");
  struct Row {
    const char* name;
    ImageButtonCreateArgs args;
    int width;
    int height;
  } rows[] = {
      {"image size", {.normalImage = normal}, 32, 28},
      {"given size", {.placement = {.width = 50, .height = 10}, .normalImage = normal}, 50, 10},
      {"given width only", {.placement = {.width = 40}, .normalImage = normal}, 40, 28},
      {"undecodable image", {.normalImage = text}, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ImageButton made;
    ImageButtonCreateArgs args = row.args;
    args.placement.parent = root;
    EXPECT_NE(made.create(args), 0);
    EXPECT_EQ(made.width(), row.width);
    EXPECT_EQ(made.height(), row.height);
  }
  EXPECT_EQ(LoadedImageCount(), loadedBefore);
}

TEST_F(ImageButtonTest, CreateOnlyOnceAndOnlyInAParentThatExists) {
  // Callbacks given before the element exists are not kept.
  button.setClickCallback(recorder(To::Click));
  const int id = button.create({.placement = {root, 20, 20}, .normalImage = normal, .hoverImage = hover});
  const std::size_t loaded = LoadedImageCount();
  EXPECT_EQ(loaded, loadedBefore + 2);
  EXPECT_EQ(button.create({.placement = {root, 90, 90}, .normalImage = pressed}), id);
  EXPECT_EQ(LoadedImageCount(), loaded);
  EXPECT_EQ(button.left(), 20);

  send(WM_LBUTTONUP, 0, At(kCentreX, kCentreY));
  EXPECT_EQ(calls, (std::vector<Call>{{To::Window, id, 3, kKind}}));

  // Without an element nothing would ever release the decoded images.
  ImageButton orphan;
  EXPECT_EQ(orphan.create({.placement = {5}, .normalImage = normal, .hoverImage = hover}), 0);
  EXPECT_EQ(LoadedImageCount(), loaded);
  orphan.setClickCallback(recorder(To::Click));
  orphan.move(1, 2, 3, 4);
  EXPECT_EQ(orphan.disabled(1), 1) << "kept for a later create";
  EXPECT_EQ(LoadedImageCount(), loaded);
}

// A caption button disabled before its Scene is created must come up disabled.
TEST_F(ImageButtonTest, DisablingBeforeCreateIsKeptAndShownByCreate) {
  EXPECT_EQ(button.disabled(1), 1);
  const int id = createListened(button, allFour());
  ASSERT_NE(id, 0);
  EXPECT_EQ(button.disabled(), 1);
  expectLook(kDisabled);
  run({{"left down", WM_LBUTTONDOWN, MK_LBUTTON, kCentreX, kCentreY, kDisabled, {}},
       {"left up", WM_LBUTTONUP, 0, kCentreX, kCentreY, kDisabled, {}}});
}

// Made while images are deferred, a button decodes its normal image only; its other looks come with
// DecodeDeferredButtonImages, or at once when a state needs its image first. A destroyed button keeps nothing.
TEST_F(ImageButtonTest, DeferredStateImagesAreDecodedTogetherLaterOrWhenFirstNeeded) {
  ImageButton early;
  ImageButton gone;
  {
    const DeferredButtonImages deferred;
    ASSERT_NE(createListened(button, allFour()), 0);
    ImageButtonCreateArgs other = allFour();
    other.placement.left = 80;
    ASSERT_NE(early.create(other), 0);
    other.placement.left = 140;
    ASSERT_NE(gone.create(other), 0);
  }
  EXPECT_EQ(LoadedImageCount(), loadedBefore + 3) << "three normal images";
  expectLook(kNormal);

  // The mouse over the first button before the decode: its hover look all the same.
  send(WM_MOUSEMOVE, 0, At(kCentreX, kCentreY));
  expectLook(kHover);
  EXPECT_EQ(LoadedImageCount(), loadedBefore + 6);

  gone.destroy();
  EXPECT_EQ(LoadedImageCount(), loadedBefore + 5);
  DecodeDeferredButtonImages();
  EXPECT_EQ(LoadedImageCount(), loadedBefore + 8) << "the second button's three other looks";
  DecodeDeferredButtonImages();
  EXPECT_EQ(LoadedImageCount(), loadedBefore + 8) << "nothing is decoded twice";
  early.disabled(1);
  expectLook(kDisabled, 96, kCentreY);
  run({{"left down", WM_LBUTTONDOWN, MK_LBUTTON, kCentreX, kCentreY, kPressed,
        {{To::State, button.elementId(), 2, kKind}, {To::Click, button.elementId(), 2, kKind},
         {To::Window, button.elementId(), 2, kKind}}}});
}

TEST_F(ImageButtonTest, DestroyLeavesNothingBehindAndTheButtonCanBeMadeAgain) {
  const int first = createListened(button, allFour());
  button.setTag(7);
  button.setTagText("tag");
  button.destroy();
  EXPECT_EQ(button.elementId(), 0);
  EXPECT_EQ(button.tag(), 0);
  EXPECT_EQ(button.tagText(), "");
  EXPECT_EQ(LoadedImageCount(), loadedBefore);
  expectLook(background);
  // The hidden element stays until the window goes, but refers to no released image.
  ASSERT_NE(FindElementRecord(first), nullptr);
  EXPECT_FALSE(IsShown(first));
  EXPECT_EQ(FindElementRecord(first)->image, nullptr);

  const int second = button.create({.placement = {root, 20, 20}, .normalImage = normal});
  EXPECT_NE(second, first);
  // The old element's closing event belongs to the old button and must not take the new one with it.
  SendEvent(FindElement(first), element_event::kClosing, 0, 0);
  EXPECT_EQ(button.elementId(), second);
  expectLook(kNormal);

  // The callbacks went with the first element.
  send(WM_LBUTTONDOWN, MK_LBUTTON, At(kCentreX, kCentreY));
  EXPECT_EQ(calls, (std::vector<Call>{{To::Window, second, 2, kKind}}));
}

TEST_F(ImageButtonTest, AButtonThatGoesOutOfScopeLeavesNoHandlerOnItsElement) {
  int id = 0;
  {
    ImageButton local;
    id = local.create(allFour());
    EXPECT_EQ(LoadedImageCount(), loadedBefore + 4);
  }
  EXPECT_EQ(LoadedImageCount(), loadedBefore);
  ASSERT_NE(FindElementRecord(id), nullptr);
  const std::vector<ElementHandler>& handlers = FindElementRecord(id)->handlers;
  EXPECT_TRUE(std::none_of(handlers.begin(), handlers.end(), [](const ElementHandler& h) { return bool(h.callable); }));
  send(WM_CLOSE, 0, 0);
  EXPECT_EQ(FindElementRecord(id), nullptr);
}

TEST_F(ImageButtonTest, SetImagesReplacesEveryStateAndShowsTheNewNormalAtOnce) {
  const Bytes replaced = SolidPng(kReplaced);
  button.setImages({.normalImage = replaced});
  EXPECT_EQ(LoadedImageCount(), loadedBefore);

  const int id = createListened(button, allFour());
  send(WM_MOUSEMOVE, 0, At(kCentreX, kCentreY));
  expectLook(kHover);
  button.setImages({.normalImage = replaced});
  expectLook(kReplaced);
  EXPECT_EQ(LoadedImageCount(), loadedBefore + 1);

  const int cx = kCentreX;
  const int cy = kCentreY;
  run({
      {"leave", WM_MOUSEMOVE, 0, kAwayX, kAwayY, kReplaced, {{To::State, id, 0, kKind}}},
      {"enter", WM_MOUSEMOVE, 0, cx, cy, kReplaced, {{To::State, id, 1, kKind}}},
      {"left down", WM_LBUTTONDOWN, MK_LBUTTON, cx, cy, kReplaced,
       {{To::State, id, 2, kKind}, {To::Click, id, 2, kKind}, {To::Window, id, 2, kKind}}},
  });
  button.disabled(1);
  expectLook(kReplaced);
}

TEST_F(ImageButtonTest, MoveShowsTheNormalImageAtTheNewPlace) {
  createListened(button, allFour());
  send(WM_MOUSEMOVE, 0, At(kCentreX, kCentreY));
  expectLook(kHover);
  button.move(60, 50);
  EXPECT_EQ(button.left(), 60);
  EXPECT_EQ(button.top(), 50);
  EXPECT_EQ(button.width(), 32);
  expectLook(background);
  expectLook(kNormal, 60 + 16, 50 + 14);

  // A value is written only when it differs from the whole-number value shown.
  ImageButton fractional;
  const int id = fractional.create({.placement = {root, 200.75f, 20}, .normalImage = normal});
  EXPECT_EQ(fractional.left(), 200);
  EXPECT_EQ(fractional.left(200), 200);
  EXPECT_EQ(GetLeft(id), 200.75f);
  EXPECT_EQ(fractional.left(201), 201);
  EXPECT_EQ(GetLeft(id), 201.0f);
}

// Read through whole pixels like every control's geometry: a place beyond int is held at the edge instead of
// being cast, which wraps a large positive value to INT_MIN.
TEST_F(ImageButtonTest, GeometryBeyondWholePixelsIsHeldAtTheEdge) {
  ASSERT_NE(button.create({.placement = {root, 3e9f, -3e9f}, .normalImage = normal}), 0);
  EXPECT_EQ(button.left(), INT_MAX);
  EXPECT_EQ(button.top(), INT_MIN);
}

TEST_F(ImageButtonTest, MarginsStretchTheImageAsANineSlice) {
  // A 20 x 20 image with a 4-pixel blue frame around a red (normal) or green (hover) middle, on a 100 x 20
  // button: with margins the frame keeps its width, stretched it would be 20 pixels wide.
  auto framed = [](Argb middle) {
    GdipBitmap bitmap = PatternBitmap(20, 20, [middle](int x, int y) {
      return (x < 4 || y < 4 || x >= 16 || y >= 16) ? 0xFF0000FFu : middle;
    });
    return EncodePng(bitmap.get());
  };
  const Bytes normalFrame = framed(kNormal);
  const Bytes hoverFrame = framed(kHover);
  button.create({.placement = {root, 20, 20, 100, 20}, .normalImage = normalFrame,
                 .hoverImage = hoverFrame, .margins = {4, 4, 4, 4}});
  expectLook(kNormal, 20 + 12, 30);
  expectLook(0xFF0000FF, 20 + 1, 30);
  send(WM_MOUSEMOVE, 0, At(20 + 50, 30));
  expectLook(kHover, 20 + 12, 30);

  button.setImages({.normalImage = normalFrame, .margins = {}, .repaintNow = true});
  expectLook(0xFF0000FF, 20 + 12, 30);
  expectLook(kNormal, 20 + 50, 30);
}

}  // namespace
}  // namespace tvl::test
