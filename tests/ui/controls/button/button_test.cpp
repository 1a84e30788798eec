// Buttons in a real bound window under real GDI+, driven by real mouse messages: the image each state shows
// (the real skin artwork, cut strips, nine-slice), the order of state callback calls and window notifications,
// the disabled look, style and image changes, caption placement and the life cycle.

#include "ui/controls/button/button.h"

#include "bound_window_fixture.h"

#include "base/codepage.h"
#include "ui/controls/label/label.h"
#include "ui/runtime/image_bytes.h"
#include "ui/runtime/skin_pack.h"
#include "ui/runtime/window_tables.h"
#include "ui/window/window_property_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tvl::test {
namespace {

// The resource of this test program that holds the skin pack (see CMakeLists.txt).
constexpr int kSkinPackResource = 1;
constexpr int kSkinPackEntries = 60;

constexpr int kX = 20;
constexpr int kY = 30;
constexpr Argb kRed = 0xFFFF0000;
constexpr Argb kGreen = 0xFF00FF00;
constexpr Argb kBlue = 0xFF0000FF;
constexpr Argb kGrey = 0xFF808080;

Bytes EmbeddedSkinPack() {
  HRSRC info = ::FindResourceW(nullptr, MAKEINTRESOURCEW(kSkinPackResource), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  HGLOBAL loaded = info != nullptr ? ::LoadResource(nullptr, info) : nullptr;
  const auto* data = static_cast<const std::uint8_t*>(loaded != nullptr ? ::LockResource(loaded) : nullptr);
  return data != nullptr ? Bytes(data, data + ::SizeofResource(nullptr, info)) : Bytes();
}

Pixels Decoded(ByteView bytes) {
  Gdiplus::GpImage* image = ImageFromBytes(bytes);
  Pixels pixels = ReadPixels(static_cast<Gdiplus::GpBitmap*>(image));
  ReleaseImage(image);
  return pixels;
}

Bytes Png(int width, int height, const std::function<std::uint32_t(int, int)>& colour) {
  GdipBitmap bitmap = PatternBitmap(width, height, colour);
  return EncodePng(bitmap.get());
}

Bytes SolidPng(Argb colour) {
  return Png(16, 16, [colour](int, int) { return colour; });
}

std::string Skin(std::u16string_view name) { return Cp936FromUtf16(name); }

// Puts the test's own bytes (or nothing) under a skin name and brings the original back afterwards.
class SkinEntryOverride {
 public:
  SkinEntryOverride(std::u16string_view name, std::optional<Bytes> data)
      : name_(Skin(name)), original_(SkinPack().GetResource(name_)), type_(SkinPack().FindType(name_)) {
    SkinPack().RemoveByName(name_);
    if (data) SkinPack().Add(name_, *data, ".png");
  }
  ~SkinEntryOverride() {
    SkinPack().RemoveByName(name_);
    SkinPack().Add(name_, original_, type_);
  }
  SkinEntryOverride(const SkinEntryOverride&) = delete;
  SkinEntryOverride& operator=(const SkinEntryOverride&) = delete;

 private:
  std::string name_;
  Bytes original_;
  std::string type_;
};

int Channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

// The bounding box of the caption's ink (opaque enough and dark) inside an area of the window picture, and its
// darkest pixel, which on a light or empty background carries the text colour.
struct Ink {
  int left = INT_MAX;
  int top = INT_MAX;
  int right = INT_MIN;  // inclusive
  int bottom = INT_MIN;
  int count = 0;
  std::uint32_t darkest = 0xFFFFFFFF;
  double centreX() const { return (left + right + 1) / 2.0; }
  double centreY() const { return (top + bottom + 1) / 2.0; }
};

Ink FindInk(const Pixels& pixels, const FloatRect& area) {
  Ink ink;
  for (int y = static_cast<int>(area.top); y < static_cast<int>(area.top + area.height); ++y) {
    for (int x = static_cast<int>(area.left); x < static_cast<int>(area.left + area.width); ++x) {
      const std::uint32_t v = pixels.at(x, y);
      const int lowest = std::min({Channel(v, 16), Channel(v, 8), Channel(v, 0)});
      if (Channel(v, 24) < 0x80 || lowest >= 0xA0) continue;
      ink.left = std::min(ink.left, x);
      ink.top = std::min(ink.top, y);
      ink.right = std::max(ink.right, x);
      ink.bottom = std::max(ink.bottom, y);
      ++ink.count;
      auto sum = [](std::uint32_t p) { return Channel(p, 16) + Channel(p, 8) + Channel(p, 0); };
      if (sum(v) < sum(ink.darkest)) ink.darkest = v;
    }
  }
  return ink;
}

// 0, 1 or 2: which third of [start, start + length) a position falls into.
int Third(double position, double start, double length) {
  return std::clamp(static_cast<int>((position - start) * 3 / length), 0, 2);
}

using Call = ControlCall;

class ButtonTest : public NotifiedWindowTest {
 protected:
  static void SetUpTestSuite() {
    if (SkinPack().Count() == 0) SkinPack().Load(EmbeddedSkinPack());
  }

  void SetUp() override {
    ASSERT_EQ(SkinPack().Count(), kSkinPackEntries) << "the embedded skin pack did not load";
    attachNotified(Layered::Yes);
  }

  Pixels picture() const {
    return ReadPixels(GetWindowPointer<Gdiplus::GpBitmap*>(hwnd(), window_property::kForegroundBitmap));
  }
  // A pixel of the window picture at a point local to the button.
  std::uint32_t at(int x, int y) const { return picture().at(kX + x, kY + y); }
  // Inset keeps the frame of the artwork out of the caption's ink.
  Ink ink(float inset = 0) const {
    const FloatRect r = GetRect(button.elementId());
    return FindInk(picture(), {r.left + inset, r.top + inset, r.width - 2 * inset, r.height - 2 * inset});
  }

  void hover(int x = 5, int y = 5) { send(WM_MOUSEMOVE, 0, At(kX + x, kY + y)); }
  void press(int x = 5, int y = 5) {
    forgetLastPress();
    send(WM_LBUTTONDOWN, MK_LBUTTON, At(kX + x, kY + y));
  }
  void release(int x = 5, int y = 5) { send(WM_LBUTTONUP, 0, At(kX + x, kY + y)); }
  void leave() { send(WM_MOUSELEAVE, 0, 0); }

  ButtonCreateArgs args(int style, float width = 120, float height = 40) const {
    return {.placement = {root, kX, kY, width, height}, .style = style,
            .text = "OK", .textStyle = {.fontSize = 16}};
  }

  Button button;
};

TEST_F(ButtonTest, EveryReadyMadeStyleShowsItsArtworkInEachState) {
  enum Step { kCreated, kHovered, kPressed, kReleased, kLeft, kDisabled };
  const Pixels defaults[] = {Decoded(SkinPack().GetResource(Skin(u"按钮_VadidadUZ_资源_1"))),
                             Decoded(SkinPack().GetResource(Skin(u"按钮_VadidadUZ_资源_2"))),
                             Decoded(SkinPack().GetResource(Skin(u"按钮_VadidadUZ_资源_3")))};
  struct Row {
    int style;
    const char16_t* strip;  // null: the three default images
    int frameWidth;         // of the strip's frames, as the artwork is drawn
    FloatMargins margins;
  };
  const Row rows[] = {
      {0, nullptr, 0, {6, 6, 6, 6}},
      {1, nullptr, 0, {6, 6, 6, 6}},
      {2, u"按钮样式_2_VadidadUZ_资源", 60, {5, 5, 5, 5}},
      {3, u"按钮样式_3_VadidadUZ_资源", 60, {5, 5, 5, 5}},
      {4, u"按钮样式_4_VadidadUZ_资源", 100, {0, 0, 0, 0}},
  };
  // The state image each step shows, 0 normal to 3 disabled; a default style shows its normal image disabled.
  const std::pair<Step, int> steps[] = {{kCreated, 0}, {kHovered, 1},  {kPressed, 2},
                                        {kReleased, 1}, {kLeft, 0},    {kDisabled, 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "style " << row.style);
    const Pixels strip = row.strip != nullptr ? Decoded(SkinPack().GetResource(Skin(row.strip))) : Pixels{};
    const int width = row.strip != nullptr ? row.frameWidth : defaults[0].width;
    const int height = row.strip != nullptr ? strip.height : defaults[0].height;
    ASSERT_GT(width, 0);
    // At the artwork's own size every pixel of the frame shows unscaled; no caption covers it.
    ButtonCreateArgs a = args(row.style, static_cast<float>(width), static_cast<float>(height));
    a.text.clear();
    const int id = button.create(a);
    ASSERT_NE(id, 0);
    EXPECT_EQ(FindElementRecord(id)->nineSlice, row.margins);
    for (const auto& [step, state] : steps) {
      SCOPED_TRACE(testing::Message() << "step " << step);
      switch (step) {
        case kCreated: break;
        case kHovered: hover(); break;
        case kPressed: press(); break;
        case kReleased: release(); break;
        case kLeft: leave(); break;
        case kDisabled: button.disabled(1); break;
      }
      for (const auto& [x, y] : {std::pair{2, 2}, std::pair{width / 2, height / 2}, std::pair{width - 3, 4}}) {
        const std::uint32_t expected =
            row.strip != nullptr ? strip.at(state * row.frameWidth + x, y) : defaults[state == 3 ? 0 : state].at(x, y);
        EXPECT_TRUE(Near(at(x, y), expected)) << x << "," << y << ": " << Hex(at(x, y)) << " not " << Hex(expected);
      }
    }
    button.destroy();
  }
}

TEST_F(ButtonTest, CallerImagesStretchByTheirNineSliceMargins) {
  // Red borders as wide as the margins (left 4, top 6, right 8, bottom 10) around a blue middle.
  const Bytes framed = Png(30, 30, [](int x, int y) { return x < 4 || y < 6 || x >= 22 || y >= 20 ? kRed : kBlue; });
  ButtonCreateArgs a = args(button_style::kCustom, 120, 60);
  a.text.clear();
  a.normalImage = framed;
  a.margins = FloatMargins{4, 6, 8, 10};
  button.create(a);
  struct Probe {
    int x;
    int y;
    Argb colour;
  };
  // The blue probes would be red if the image were stretched whole.
  const Probe probes[] = {{2, 30, kRed},    {12, 30, kBlue},  {60, 3, kRed},   {60, 9, kBlue},
                          {106, 30, kBlue}, {116, 30, kRed},  {60, 42, kBlue}, {60, 56, kRed}};
  for (const Probe& p : probes) {
    EXPECT_TRUE(Near(at(p.x, p.y), p.colour, 8)) << p.x << "," << p.y << ": " << Hex(at(p.x, p.y));
  }
}

TEST_F(ButtonTest, MouseMessagesGiveStateCallsAndNotificationsInOrder) {
  const int id = button.create(args(button_style::kDefault));
  button.setStateCallback(stateRecorder());
  const int kind = control_kind::kButton;
  struct Step {
    const char* name;
    UINT message;
    WPARAM wParam;
    int x;
    int y;
    int state;
    std::vector<Call> calls;
  };
  const Step steps[] = {
      {"enter and move", WM_MOUSEMOVE, 0, 10, 10, 1, {{'S', id, 1, kind, 0}, {'N', id, 8, kind, Packed(10, 10)}}},
      {"left down", WM_LBUTTONDOWN, MK_LBUTTON, 11, 12, 2,
       {{'S', id, 2, kind, Packed(11, 12)}, {'N', id, 2, kind, Packed(11, 12)}}},
      // The callback gets the pressed element, the notification the point.
      {"left up", WM_LBUTTONUP, 0, 12, 13, 2, {{'S', id, 4, kind, id}, {'N', id, 3, kind, Packed(12, 13)}}},
      {"move after the click", WM_MOUSEMOVE, 0, 14, 13, 2, {{'N', id, 8, kind, Packed(14, 13)}}},
      {"double click", WM_LBUTTONDBLCLK, MK_LBUTTON, 13, 10, 2,
       {{'S', id, 2, kind, Packed(13, 10)}, {'N', id, 4, kind, Packed(13, 10)}}},
      // Right down passes on the second argument of its event: the element id.
      {"right down", WM_RBUTTONDOWN, MK_RBUTTON, 14, 10, 2, {{'N', id, 5, kind, id}}},
      {"right up", WM_RBUTTONUP, 0, 15, 10, 2, {{'N', id, 6, kind, Packed(15, 10)}}},
      {"right double click", WM_RBUTTONDBLCLK, MK_RBUTTON, 16, 10, 2, {{'N', id, 7, kind, Packed(16, 10)}}},
      // Leaving calls nobody.
      {"leave", WM_MOUSELEAVE, 0, 0, 0, 0, {}},
      {"enter again", WM_MOUSEMOVE, 0, 10, 10, 1, {{'S', id, 1, kind, 0}, {'N', id, 8, kind, Packed(10, 10)}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    calls.clear();
    send(step.message, step.wParam, step.message == WM_MOUSELEAVE ? 0 : At(kX + step.x, kY + step.y));
    EXPECT_EQ(calls, step.calls);
    EXPECT_EQ(button.state(), step.state);
  }
}

TEST_F(ButtonTest, ADisabledButtonIgnoresTheMouseAndGreysItsCaption) {
  ButtonCreateArgs a = args(button_style::kDefault);
  a.text = "WW";
  a.textStyle = {.textColour = kRed, .fontSize = 24};
  const int id = button.create(a);
  button.setStateCallback(stateRecorder());
  const Element* record = FindElementRecord(id);
  Gdiplus::GpImage* normal = record->image;
  hover();
  press();
  calls.clear();

  EXPECT_EQ(button.disabled(1), 1);
  EXPECT_EQ(button.textColour(), kGrey);
  EXPECT_TRUE(Near(ink(6).darkest, kGrey, 0x10)) << Hex(ink(6).darkest);
  // The default style has no disabled image of its own.
  EXPECT_EQ(FindElementRecord(id)->image, normal);
  // The release of the press that began while enabled raises nothing either.
  release();
  leave();
  hover(7, 7);
  press();
  send(WM_RBUTTONDOWN, MK_RBUTTON, At(kX + 7, kY + 7));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(FindElementRecord(id)->image, normal);
  EXPECT_EQ(button.state(), 2);

  // Disabling again, in other words, must not save the grey as the colour to come back to.
  EXPECT_EQ(button.disabled(2), 1);
  EXPECT_EQ(button.disabled(0), 0);
  EXPECT_EQ(button.textColour(), kRed);
  EXPECT_TRUE(Near(ink(6).darkest, kRed, 0x30)) << Hex(ink(6).darkest);
  release();
  EXPECT_EQ(calls, (std::vector<Call>{{'S', id, 4, 2, id}, {'N', id, 3, 2, Packed(5, 5)}}));
}

TEST_F(ButtonTest, StyleAndImageChangesFollowTheDisabledField) {
  const Pixels style2 = Decoded(SkinPack().GetResource(Skin(u"按钮样式_2_VadidadUZ_资源")));
  const Pixels style3 = Decoded(SkinPack().GetResource(Skin(u"按钮样式_3_VadidadUZ_资源")));
  ButtonCreateArgs a = args(button_style::kDefault);
  a.text = "WW";
  a.textStyle.textColour = kRed;
  const int id = button.create(a);

  // Changing the style of a button that was never disabled keeps its caption colour.
  button.setStyle(button_style::kStrip2);
  EXPECT_TRUE(Near(at(2, 2), style2.at(2, 2)));
  EXPECT_EQ(FindElementRecord(id)->nineSlice, (FloatMargins{5, 5, 5, 5}));
  EXPECT_EQ(FindElementRecord(id)->textColour, kRed);

  button.disabled(1);
  EXPECT_TRUE(Near(at(2, 2), style2.at(3 * 60 + 2, 2)));
  button.setStyle(button_style::kStrip3);
  EXPECT_TRUE(Near(at(2, 2), style3.at(3 * 60 + 2, 2)));
  EXPECT_EQ(FindElementRecord(id)->textColour, kGrey);

  // Refused images change nothing.
  const Bytes notAnImage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  Gdiplus::GpImage* shown = FindElementRecord(id)->image;
  EXPECT_EQ(button.setImages({}, SolidPng(kBlue)), 0);
  EXPECT_EQ(button.setImages(notAnImage, SolidPng(kBlue), std::nullopt, std::nullopt, FloatMargins{1, 1, 1, 1}), 0);
  EXPECT_EQ(FindElementRecord(id)->image, shown);
  EXPECT_EQ(FindElementRecord(id)->nineSlice, (FloatMargins{5, 5, 5, 5}));

  // Only the images given are replaced: the disabled frame of style 3 stays until one is given.
  EXPECT_EQ(button.setImages(SolidPng(kGreen)), 1);
  EXPECT_TRUE(Near(at(2, 2), style3.at(3 * 60 + 2, 2)));
  // New margins reach the element even though it goes on showing the same image.
  EXPECT_EQ(button.setImages(SolidPng(kGreen), {}, {}, {}, FloatMargins{2, 2, 2, 2}), 1);
  EXPECT_EQ(FindElementRecord(id)->image, shown);
  EXPECT_EQ(FindElementRecord(id)->nineSlice, (FloatMargins{2, 2, 2, 2}));
  EXPECT_EQ(button.setImages(SolidPng(kGreen), {}, {}, SolidPng(kBlue), FloatMargins{5, 5, 5, 5}), 1);
  EXPECT_TRUE(Near(at(2, 2), kBlue));
  EXPECT_EQ(FindElementRecord(id)->textColour, kGrey);

  button.disabled(0);
  EXPECT_TRUE(Near(at(2, 2), kGreen));
  EXPECT_EQ(FindElementRecord(id)->textColour, kRed);
  hover();
  EXPECT_TRUE(Near(at(2, 2), style3.at(1 * 60 + 2, 2)));
}

TEST_F(ButtonTest, MissingOrNarrowArtworkLeavesStatesWithoutImage) {
  enum Look { kNone, kRedFrame, kGreenFrame, kHalfBlue };
  struct Row {
    const char* name;
    int style;
    const char16_t* resource;
    std::optional<Bytes> replacement;  // absent: the resource is missing
    Look normal, hover, pressed, disabled;
  };
  // A style 4 strip 250 pixels wide: red, green, then half a blue frame and nothing for the fourth.
  const Bytes narrow = Png(250, 20, [](int x, int) { return x < 100 ? kRed : x < 200 ? kGreen : kBlue; });
  const Row rows[] = {
      {"default images missing", 0, u"按钮_VadidadUZ_资源_1", std::nullopt, kNone, kNone, kNone, kNone},
      {"strip missing", 3, u"按钮样式_3_VadidadUZ_资源", std::nullopt, kNone, kNone, kNone, kNone},
      {"narrow style 4 strip", 4, u"按钮样式_4_VadidadUZ_资源", narrow, kRedFrame, kGreenFrame, kHalfBlue, kNone},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SkinEntryOverride skin(row.resource, row.replacement);
    // The default style's hover and pressed images stay in the pack; only the normal one is missing.
    button.create(args(row.style, 100, 20));
    auto check = [&](Look look) {
      const std::uint32_t left = at(25, 3);
      const std::uint32_t right = at(75, 3);
      switch (look) {
        case kNone: EXPECT_EQ(Channel(left, 24), 0) << Hex(left); EXPECT_EQ(Channel(right, 24), 0) << Hex(right); break;
        case kRedFrame: EXPECT_TRUE(Near(left, kRed) && Near(right, kRed)) << Hex(left) << Hex(right); break;
        case kGreenFrame: EXPECT_TRUE(Near(left, kGreen) && Near(right, kGreen)) << Hex(left) << Hex(right); break;
        case kHalfBlue: EXPECT_TRUE(Near(left, kBlue) && Channel(right, 24) == 0) << Hex(left) << Hex(right); break;
      }
    };
    check(row.normal);
    // Only the caption is drawn when there is no image.
    EXPECT_GT(ink().count, 0);
    if (row.style != 0) {
      hover();
      check(row.hover);
      press();
      check(row.pressed);
      leave();
    }
    button.disabled(1);
    check(row.disabled);
    button.destroy();
  }
}

TEST_F(ButtonTest, TheCaptionIsCentredUnlessAnAlignmentIsGiven) {
  struct Row {
    const char* name;
    std::optional<int> alignment;
    int column;  // 0 left, 1 centre, 2 right third of the button
    int row;     // 0 top, 1 middle, 2 bottom third
  };
  const Row rows[] = {
      {"absent", std::nullopt, 1, 1},
      {"0", label_alignment::kLeft, 0, 1},
      {"4", label_alignment::kTopLeft, 0, 0},
      {"5", label_alignment::kBottomRight, 2, 2},
  };
  const FloatRect area{kX, kY, 210, 90};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ButtonCreateArgs a = args(9, area.width, area.height);
    a.text = "WW";
    a.textStyle = {.fontSize = 20, .alignment = row.alignment};
    button.create(a);
    const Ink drawn = ink();
    ASSERT_GT(drawn.count, 0);
    EXPECT_EQ(Third(drawn.centreX(), area.left, area.width), row.column);
    EXPECT_EQ(Third(drawn.centreY(), area.top, area.height), row.row);
    button.destroy();
  }
}

TEST_F(ButtonTest, DestroyReleasesEverythingAndCreateStartsAfresh) {
  const std::size_t imagesBefore = LoadedImageCount();
  const int first = button.create(args(button_style::kDefault));
  EXPECT_EQ(LoadedImageCount(), imagesBefore + 3);
  EXPECT_EQ(button.create(args(button_style::kStrip2)), first);
  EXPECT_EQ(LoadedImageCount(), imagesBefore + 3);
  button.setStateCallback(stateRecorder());
  button.setTag(7);
  button.setTagText("tag");
  hover();
  calls.clear();

  button.destroy();
  EXPECT_EQ(LoadedImageCount(), imagesBefore);
  EXPECT_EQ(button.elementId(), 0);
  EXPECT_EQ(button.state(), 0);
  EXPECT_EQ(button.tag(), 0);
  EXPECT_EQ(button.tagText(), "");
  EXPECT_EQ(button.text(), "");
  EXPECT_FALSE(IsShown(first));
  EXPECT_EQ(Channel(at(2, 2), 24), 0);
  const Element* old = FindElementRecord(first);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->image, nullptr);
  EXPECT_EQ(old->font, nullptr);
  EXPECT_EQ(old->textBrush, nullptr);
  EXPECT_EQ(old->stringFormat, nullptr);
  // The old element is hidden, so nothing reaches it; a callback offered without element is not kept.
  button.setStateCallback(stateRecorder());
  press();
  EXPECT_TRUE(calls.empty());

  const int second = button.create(args(button_style::kStrip2));
  EXPECT_NE(second, first);
  EXPECT_EQ(button.text(), "OK");
  EXPECT_GT(Channel(at(2, 2), 24), 0);
  press();
  EXPECT_EQ(calls, (std::vector<Call>{{'N', second, 2, 2, Packed(5, 5)}}));

  // Closing the window destroys the button with everything it holds.
  send(WM_CLOSE, 0, 0);
  EXPECT_EQ(button.elementId(), 0);
  EXPECT_EQ(LoadedImageCount(), imagesBefore);
}

}  // namespace
}  // namespace tvl::test
