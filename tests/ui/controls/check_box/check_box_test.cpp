// Check boxes in a real bound window, driven by real mouse messages: the composed image each state shows, the
// order of callbacks and notifications, where the caption goes, and the life cycle.

#include "bound_window_fixture.h"

#include "base/codepage.h"
#include "ui/controls/check_box/check_box.h"
#include "ui/runtime/image_bytes.h"
#include "ui/runtime/skin_pack.h"
#include "ui/runtime/window_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tvl::test {
namespace {

namespace img = check_box_image;
namespace p = window_property;

// The resource of this test program that holds the skin pack (see CMakeLists.txt).
constexpr int kSkinPackResource = 1;
// Where the check-box images sit in the skin pack: unchecked normal, hover, pressed, then the same checked.
constexpr int kFirstSkinBoxImage = 32;

constexpr int kX = 20;
constexpr int kY = 30;
constexpr int kWidth = 120;
constexpr int kHeight = 20;
constexpr int kBoxSize = 14;
constexpr int kBoxTop = kHeight / 2 - kBoxSize / 2;
constexpr int kBoxCentreX = kBoxSize / 2;
constexpr int kBoxCentreY = kBoxTop + kBoxSize / 2;

// One colour per composed image, index 1 to 8.
constexpr Argb kStateColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00,
                                  0xFF00FFFF, 0xFFFF00FF, 0xFF800000, 0xFF008000};

Bytes EmbeddedSkinPack() {
  HRSRC info = ::FindResourceW(nullptr, MAKEINTRESOURCEW(kSkinPackResource), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  HGLOBAL loaded = info != nullptr ? ::LoadResource(nullptr, info) : nullptr;
  const auto* data = static_cast<const std::uint8_t*>(loaded != nullptr ? ::LockResource(loaded) : nullptr);
  return data != nullptr ? Bytes(data, data + ::SizeofResource(nullptr, info)) : Bytes();
}

Bytes SolidPng(Argb colour) {
  GdipBitmap bitmap = PatternBitmap(kBoxSize, kBoxSize, [colour](int, int) { return colour; });
  return EncodePng(bitmap.get());
}

Pixels Decoded(ByteView bytes) {
  Gdiplus::GpImage* image = ImageFromBytes(bytes);
  Pixels pixels = ReadPixels(static_cast<Gdiplus::GpBitmap*>(image));
  ReleaseImage(image);
  return pixels;
}

int Channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }
bool IsBlackInk(std::uint32_t v) {
  return Channel(v, 24) >= 0x80 && Channel(v, 16) < 0x60 && Channel(v, 8) < 0x60 && Channel(v, 0) < 0x60;
}
bool IsBlueInk(std::uint32_t v) {
  return Channel(v, 24) >= 0x80 && Channel(v, 16) < 0x60 && Channel(v, 8) < 0x60 && Channel(v, 0) >= 0x80;
}
bool IsRedGlow(std::uint32_t v) { return Channel(v, 16) >= 0x30 && Channel(v, 8) < 0x20 && Channel(v, 0) < 0x20; }

// The columns of a picture that hold a pixel of the kind; -1 when none does.
struct InkColumns {
  int first = -1;
  int last = -1;
  int count = 0;
};

InkColumns FindInk(const Pixels& pixels, const std::function<bool(std::uint32_t)>& isInk, int fromColumn = 0) {
  InkColumns ink;
  for (int x = fromColumn; x < pixels.width; ++x) {
    for (int y = 0; y < pixels.height; ++y) {
      if (!isInk(pixels.at(x, y))) continue;
      if (ink.first < 0) ink.first = x;
      ink.last = x;
      ++ink.count;
    }
  }
  return ink;
}

// A callback or notification as the tests saw it.
struct Call {
  std::string who;
  int a = 0;
  int b = 0;
  int c = 0;
  int d = 0;
  friend bool operator==(const Call&, const Call&) = default;
};

void PrintTo(const Call& call, std::ostream* out) {
  *out << call.who << "(" << call.a << ", " << call.b << ", " << call.c << ", " << call.d << ")";
}

class CheckBoxTest : public BoundWindowTest {
 protected:
  static void SetUpTestSuite() {
    if (SkinPack().Count() == 0) SkinPack().Load(EmbeddedSkinPack());
  }
  void SetUp() override {
    ASSERT_GT(SkinPack().Count(), kFirstSkinBoxImage + 5) << "the embedded skin pack did not load";
    attach(Layered::Yes);
  }
  void TearDown() override {
    auto& table = WindowNotificationTable();
    table.erase(std::remove_if(table.begin(), table.end(),
                               [this](const WindowNotificationEntry& e) { return e.window == hwnd(); }),
                table.end());
  }

  CheckBoxCreateArgs args() const {
    return {.placement = {root, kX, kY, kWidth, kHeight},
            .caption = Cp936FromUtf16(u"同意条款")};
  }
  CheckBoxCreateArgs ownImages() const {
    CheckBoxCreateArgs a = args();
    CheckBoxImages& i = a.images;
    std::optional<Bytes>* slots[] = {&i.uncheckedNormal, &i.uncheckedHover, &i.uncheckedPressed, &i.uncheckedDisabled,
                                     &i.checkedNormal,   &i.checkedHover,   &i.checkedPressed,   &i.checkedDisabled};
    for (int k = 0; k < img::kCount; ++k) *slots[k] = SolidPng(kStateColours[k]);
    return a;
  }

  Gdiplus::GpImage* shown() const {
    const Element* element = FindElementRecord(check.elementId());
    return element != nullptr ? element->image : nullptr;
  }
  Pixels shownPixels() const { return ReadPixels(static_cast<Gdiplus::GpBitmap*>(shown())); }
  std::uint32_t boxOnScreen() const {
    return ReadPixels(reinterpret_cast<Gdiplus::GpBitmap*>(property(p::kForegroundBitmap)))
        .at(kX + kBoxCentreX, kY + kBoxCentreY);
  }

  // Records every callback and every notification of the window.
  void listen() {
    auto recorder = [this](const char* who) {
      return MakeBoundCallable(4, [this, who](const CallArguments& a) {
        calls.push_back({who, a[0], a[1], a[2], a[3]});
        return 0;
      });
    };
    check.setStateCallback(recorder("state"));
    check.setMouseCallback(recorder("mouse"));
    check.setCheckedCallback(MakeBoundCallable(1, [this](const CallArguments& a) {
      calls.push_back({"checked", a[0]});
      return 0;
    }));
    for (int code = window_notification::kLeftDown; code <= window_notification::kMouseMove; ++code) {
      AddNotificationHandler(code, hwnd(), recorder("notify"));
    }
  }

  // Mouse messages at a point of the check box.
  void mouse(UINT message, WPARAM keys, int x, int y) { send(message, keys, At(kX + x, kY + y)); }
  // Onto the root, away from the check box.
  void leave() { send(WM_MOUSEMOVE, 0, At(5, 5)); }

  // Walks the mouse through every state of both checked values; expectShows checks the shown image.
  void walkStates(const std::function<void(int image)>& expectShows) {
    struct Step {
      const char* name;
      UINT message;
      int image;
      int checked;
      int state;
    };
    const Step steps[] = {
        {"enter", WM_MOUSEMOVE, img::kUncheckedHover, 0, control_state::kHover},
        {"press checks at once", WM_LBUTTONDOWN, img::kUncheckedPressed, 1, control_state::kPressed},
        {"release shows the checked hover image", WM_LBUTTONUP, img::kCheckedHover, 1, control_state::kPressed},
        {"leave", 0, img::kCheckedNormal, 1, control_state::kNormal},
        {"enter checked", WM_MOUSEMOVE, img::kCheckedHover, 1, control_state::kHover},
        {"press unchecks", WM_LBUTTONDOWN, img::kCheckedPressed, 0, control_state::kPressed},
        {"release unchecked", WM_LBUTTONUP, img::kUncheckedHover, 0, control_state::kPressed},
        {"leave unchecked", 0, img::kUncheckedNormal, 0, control_state::kNormal},
    };
    {
      SCOPED_TRACE("created");
      expectShows(img::kUncheckedNormal);
    }
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      if (step.message == 0) {
        leave();
      } else {
        mouse(step.message, step.message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, 10, 10);
      }
      expectShows(step.image);
      EXPECT_EQ(check.checked(), step.checked);
      EXPECT_EQ(check.state(), step.state);
    }
  }

  std::vector<Call> calls;
  CheckBox check;
};

TEST_F(CheckBoxTest, EveryStateShowsItsOwnComposedImage) {
  ASSERT_NE(check.create(ownImages()), 0);
  const Pixels first = shownPixels();
  ASSERT_EQ(first.width, kWidth);
  ASSERT_EQ(first.height, kHeight);
  // The box is centred vertically at the left edge.
  EXPECT_EQ(Channel(first.at(kBoxCentreX, kBoxTop - 1), 24), 0);
  EXPECT_EQ(Channel(first.at(kBoxCentreX, kBoxTop + kBoxSize), 24), 0);
  EXPECT_PRED3(Near, first.at(0, kBoxTop), kStateColours[0], 2);
  EXPECT_PRED3(Near, first.at(kBoxSize - 1, kBoxTop + kBoxSize - 1), kStateColours[0], 2);

  walkStates([&](int image) {
    ASSERT_NE(shown(), nullptr);
    EXPECT_PRED3(Near, shownPixels().at(kBoxCentreX, kBoxCentreY), kStateColours[image - 1], 2);
    EXPECT_PRED3(Near, boxOnScreen(), kStateColours[image - 1], 2) << "the window shows it too";
  });
}

TEST_F(CheckBoxTest, DefaultBoxImagesComeFromTheSkinPack) {
  ASSERT_NE(check.create(args()), 0);
  std::vector<Pixels> skin;
  for (int k = 0; k < 6; ++k) skin.push_back(Decoded(SkinPack().GetDataAt(kFirstSkinBoxImage + k)));
  for (const Pixels& box : skin) ASSERT_EQ(box.width, kBoxSize);
  ASSERT_GT(CountDifferences(skin[0], skin[3], 0, 0, kBoxSize, kBoxSize), 0) << "checked and unchecked look alike";

  walkStates([&](int image) {
    const Pixels& box = skin[static_cast<std::size_t>(image <= img::kUncheckedPressed ? image - 1 : image - 2)];
    ASSERT_NE(shown(), nullptr);
    const Pixels composed = shownPixels();
    int differences = 0;
    for (int y = 0; y < kBoxSize; ++y) {
      for (int x = 0; x < kBoxSize; ++x) differences += Near(composed.at(x, kBoxTop + y), box.at(x, y), 3) ? 0 : 1;
    }
    EXPECT_EQ(differences, 0);
  });
}

TEST_F(CheckBoxTest, MouseEventsGiveCallbacksThenNotificationsInOrder) {
  const int id = check.create(ownImages());
  ASSERT_NE(id, 0);
  listen();
  mouse(WM_MOUSEMOVE, 0, 10, 10);
  mouse(WM_LBUTTONDOWN, MK_LBUTTON, 10, 10);
  mouse(WM_LBUTTONUP, 0, 11, 10);
  // A double click follows a press: together they toggle twice.
  mouse(WM_LBUTTONDOWN, MK_LBUTTON, 12, 10);
  mouse(WM_LBUTTONDBLCLK, MK_LBUTTON, 12, 10);
  mouse(WM_LBUTTONUP, 0, 12, 10);
  mouse(WM_RBUTTONDOWN, MK_RBUTTON, 13, 11);
  mouse(WM_RBUTTONUP, 0, 13, 11);
  mouse(WM_RBUTTONDBLCLK, MK_RBUTTON, 13, 11);
  leave();

  const int kind = control_kind::kCheckBox;
  EXPECT_EQ(calls, (std::vector<Call>{
                       {"state", id, control_state::kHover},
                       {"mouse", id, 8, Packed(10, 10), 0},
                       {"notify", id, 8, kind, Packed(10, 10)},
                       {"checked", 1},
                       {"state", id, control_state::kPressed, 5, Packed(10, 10)},
                       {"notify", id, 2, kind, Packed(10, 10)},
                       {"notify", id, 3, kind, Packed(11, 10)},
                       {"checked", 0},
                       {"state", id, control_state::kPressed, 5, Packed(12, 10)},
                       {"notify", id, 2, kind, Packed(12, 10)},
                       {"checked", 1},
                       {"notify", id, 4, kind, Packed(12, 10)},
                       {"notify", id, 3, kind, Packed(12, 10)},
                       {"notify", id, 5, kind, id},
                       {"notify", id, 6, kind, Packed(13, 11)},
                       {"notify", id, 7, kind, Packed(13, 11)},
                       {"state", id, control_state::kNormal},
                   }));
  EXPECT_EQ(check.checked(), 1);
}

TEST_F(CheckBoxTest, CheckedCallsItsCallbackEvenWithoutAChange) {
  listen();
  EXPECT_EQ(check.checked(1), 0) << "without an element the value is only reported";
  ASSERT_NE(check.create(ownImages()), 0);
  Gdiplus::GpImage* unchecked = shown();
  EXPECT_EQ(check.checked(0), 0);
  EXPECT_EQ(shown(), unchecked);
  EXPECT_EQ(check.checked(1), 1);
  EXPECT_PRED3(Near, boxOnScreen(), kStateColours[img::kCheckedNormal - 1], 2);
  EXPECT_EQ(check.checked(1), 1);
  // The state and mouse callbacks were given before the element existed, so they were not kept.
  mouse(WM_MOUSEMOVE, 0, 10, 10);
  const int id = check.elementId();
  EXPECT_EQ(calls, (std::vector<Call>{{"checked", 0},
                                      {"checked", 0},
                                      {"checked", 1},
                                      {"checked", 1},
                                      {"notify", id, 8, control_kind::kCheckBox, Packed(10, 10)}}));
}

TEST_F(CheckBoxTest, AnUncheckedNormalImageAloneServesBothValues) {
  CheckBoxCreateArgs a = args();
  a.images.uncheckedNormal = SolidPng(kStateColours[0]);
  const int id = check.create(a);
  ASSERT_NE(id, 0);
  listen();
  Gdiplus::GpImage* normal = shown();
  mouse(WM_MOUSEMOVE, 0, 10, 10);
  EXPECT_EQ(shown(), normal) << "no hover image";
  EXPECT_EQ(calls.front(), (Call{"state", id, control_state::kHover}));
  mouse(WM_LBUTTONDOWN, MK_LBUTTON, 10, 10);
  EXPECT_EQ(shown(), normal) << "no pressed image";
  mouse(WM_LBUTTONUP, 0, 10, 10);
  EXPECT_EQ(check.checked(), 1);
  EXPECT_NE(shown(), normal);
  EXPECT_PRED3(Near, boxOnScreen(), kStateColours[0], 2);
}

TEST_F(CheckBoxTest, DisabledKeepsTheLookAndIgnoresTheMouse) {
  ASSERT_NE(check.create(ownImages()), 0);
  listen();
  mouse(WM_MOUSEMOVE, 0, 10, 10);
  calls.clear();
  EXPECT_EQ(check.disabled(1), 1);
  EXPECT_PRED3(Near, boxOnScreen(), kStateColours[img::kUncheckedHover - 1], 2);
  mouse(WM_LBUTTONDOWN, MK_LBUTTON, 10, 10);
  mouse(WM_LBUTTONUP, 0, 10, 10);
  mouse(WM_LBUTTONDBLCLK, MK_LBUTTON, 10, 10);
  mouse(WM_RBUTTONDOWN, MK_RBUTTON, 10, 10);
  mouse(WM_MOUSEMOVE, 0, 11, 10);
  leave();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(check.checked(), 0);
  EXPECT_EQ(check.state(), control_state::kHover);
  EXPECT_PRED3(Near, boxOnScreen(), kStateColours[img::kUncheckedHover - 1], 2);
  ::DestroyWindow(hwnd());
  EXPECT_EQ(check.elementId(), 0) << "closing the window still destroys it";
}

TEST_F(CheckBoxTest, CaptionPlacement) {
  struct Case {
    const char* name;
    std::function<void(CheckBoxCreateArgs&)> change;
    int firstLow, firstHigh;  // where the first column of ink may be
    int lastLow, lastHigh;    // where the last one may be
    bool glow;
  };
  const int boxEnd = kBoxSize + 3;
  const std::vector<Case> cases = {
      {"after the box", [](CheckBoxCreateArgs&) {}, boxEnd, boxEnd + 5, boxEnd + 20, kWidth - 3, false},
      {"shifted by the offset", [](CheckBoxCreateArgs& a) { a.captionOffset = {20, 0}; }, boxEnd + 20,
       boxEnd + 25, boxEnd + 40, kWidth - 3, false},
      {"far alignment keeps it inside", [](CheckBoxCreateArgs& a) { a.textStyle.alignment = 2; }, kWidth / 2, kWidth - 20,
       kWidth - 10, kWidth - 3, false},
      {"undecodable box: caption only", [](CheckBoxCreateArgs& a) { a.images.uncheckedNormal = ToBytes("junk"); }, 3, 8, 20,
       kWidth - 3, false},
      {"unknown face: the default font", [](CheckBoxCreateArgs& a) { a.textStyle.fontName = "NoSuchFace"; }, boxEnd,
       boxEnd + 5, boxEnd + 20, kWidth - 3, false},
      {"glow caption",
       [](CheckBoxCreateArgs& a) {
         a.textStyle.effectKind = 1;
         a.textStyle.effectColour = 0xFFFF0000;
       },
       kBoxSize + 5, kBoxSize + 12, boxEnd + 20, kWidth - 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CheckBox target;
    CheckBoxCreateArgs a = ownImages();
    c.change(a);
    ASSERT_NE(target.create(a), 0);
    const Element* element = FindElementRecord(target.elementId());
    const Pixels pixels = ReadPixels(static_cast<Gdiplus::GpBitmap*>(element->image));
    const InkColumns ink = FindInk(pixels, IsBlackInk);
    EXPECT_GE(ink.first, c.firstLow);
    EXPECT_LE(ink.first, c.firstHigh);
    EXPECT_GE(ink.last, c.lastLow);
    EXPECT_LE(ink.last, c.lastHigh);
    EXPECT_EQ(FindInk(pixels, IsRedGlow, kBoxSize).count > 0, c.glow);
  }
}

TEST_F(CheckBoxTest, RestyleSetImagesAndComposeRecomposeWhatIsShown) {
  ASSERT_NE(check.create(ownImages()), 0);
  mouse(WM_LBUTTONDOWN, MK_LBUTTON, 10, 10);
  ASSERT_EQ(check.checked(), 1);

  check.restyle({.textColour = 0xFF0000FF});
  EXPECT_PRED3(Near, boxOnScreen(), kStateColours[img::kCheckedNormal - 1], 2) << "restyle shows the normal image";
  EXPECT_GT(FindInk(shownPixels(), IsBlueInk).count, 0);
  EXPECT_EQ(FindInk(shownPixels(), IsBlackInk).count, 0);
  mouse(WM_MOUSEMOVE, 0, 10, 10);
  EXPECT_PRED3(Near, boxOnScreen(), kStateColours[img::kCheckedHover - 1], 2);
  EXPECT_GT(FindInk(shownPixels(), IsBlueInk).count, 0) << "every state was composed again";
  check.restyle({.text = ""});
  EXPECT_EQ(FindInk(shownPixels(), IsBlueInk).count, 0);

  // A new set without hover images leaves no hover image behind.
  check.setImages({.uncheckedNormal = SolidPng(kStateColours[3])});
  EXPECT_PRED3(Near, boxOnScreen(), kStateColours[3], 2);
  Gdiplus::GpImage* normal = shown();
  leave();
  mouse(WM_MOUSEMOVE, 0, 10, 10);
  EXPECT_EQ(shown(), normal);

  // Composing the image being shown hands the new one to the element before the old one goes.
  check.compose(SolidPng(kStateColours[6]), img::kCheckedNormal);
  EXPECT_NE(shown(), normal);
  EXPECT_PRED3(Near, boxOnScreen(), kStateColours[6], 2);
}

TEST_F(CheckBoxTest, LifeCycle) {
  EXPECT_EQ(check.state(), 0);
  EXPECT_EQ(check.visible(), 0);
  CheckBoxCreateArgs a = ownImages();
  a.checked = 1;
  a.visible = 0;
  const int id = check.create(a);
  ASSERT_NE(id, 0);
  EXPECT_EQ(check.create(args()), id) << "a second create keeps the check box";
  EXPECT_EQ(Channel(boxOnScreen(), 24), 0);
  EXPECT_EQ(check.visible(1), 1);
  EXPECT_PRED3(Near, boxOnScreen(), kStateColours[img::kCheckedNormal - 1], 2);
  check.move(kX + 1, std::nullopt, kWidth + 10);
  EXPECT_EQ(check.left(), kX + 1);
  EXPECT_EQ(check.width(), kWidth + 10);
  check.move(kX);

  check.setTag(7);
  check.setTagText("x");
  check.disabled(1);
  check.destroy();
  EXPECT_EQ(check.elementId(), 0);
  EXPECT_EQ(check.checked(), 0);
  EXPECT_EQ(check.disabled(), 0);
  EXPECT_EQ(check.tag(), 0);
  EXPECT_EQ(check.tagText(), "");
  EXPECT_EQ(Channel(boxOnScreen(), 24), 0) << "destroy hides it";
  const Element& record = ElementAt(FindElement(id));
  EXPECT_EQ(record.image, nullptr);
  EXPECT_TRUE(std::none_of(record.handlers.begin(), record.handlers.end(),
                           [](const ElementHandler& h) { return static_cast<bool>(h.callable); }));

  const int again = check.create(ownImages());
  EXPECT_NE(again, id);
  EXPECT_PRED3(Near, boxOnScreen(), kStateColours[img::kUncheckedNormal - 1], 2);
  {
    // One that goes away before its window leaves nothing that the window's release could call.
    CheckBox temporary;
    CheckBoxCreateArgs other = ownImages();
    other.placement.top = kY + 40;
    ASSERT_NE(temporary.create(other), 0);
  }
  ::DestroyWindow(hwnd());
  EXPECT_EQ(check.elementId(), 0);
  EXPECT_EQ(FindElement(again), 0);
}

}  // namespace
}  // namespace tvl::test
