// The scene on real windows with real GDI+: the frame each kind builds (element rectangles and pixels of
// the foreground bitmap), caption buttons and their dispatch, the root element's events reaching the callbacks,
// relayout after a resize, closing and creating again, and what failures leave behind.

#include "bound_window_fixture.h"

#include "base/codepage.h"
#include "ui/runtime/image_bytes.h"
#include "ui/runtime/skin_pack.h"
#include "ui/runtime/window_tables.h"
#include "ui/window/window_property_access.h"
#include "ui/scene/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tvl {

// Found by argument-dependent lookup when a rectangle comparison fails.
[[maybe_unused]] static void PrintTo(const FloatRect& r, std::ostream* out) {
  *out << "{" << r.left << ", " << r.top << ", " << r.width << ", " << r.height << "}";
}

namespace test {
namespace {

namespace cb = caption_button;
namespace p = window_property;

constexpr Argb kGreen = 0xFF20A040;
constexpr Argb kRed = 0xFFFF0000;
constexpr Argb kBlue = 0xFF0000FF;

// Who was called: the state, input or caption callback.
enum Who { kState, kInput, kCaption };

struct Call {
  int who;
  int a;
  int b;
  int c;
  int d;
  friend bool operator==(const Call&, const Call&) = default;
};

void PrintTo(const Call& c, std::ostream* out) {
  static const char* const kNames[] = {"state", "input", "caption"};
  *out << "{" << kNames[c.who] << ", " << c.a << ", " << c.b << ", " << c.c << ", " << c.d << "}";
}

Bytes EmbeddedSkinPack() {
  HRSRC info = ::FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  HGLOBAL loaded = info != nullptr ? ::LoadResource(nullptr, info) : nullptr;
  const auto* data = static_cast<const std::uint8_t*>(loaded != nullptr ? ::LockResource(loaded) : nullptr);
  return data != nullptr ? Bytes(data, data + ::SizeofResource(nullptr, info)) : Bytes();
}

Bytes Png(int width, int height, const std::function<std::uint32_t(int, int)>& colour) {
  GdipBitmap bitmap = PatternBitmap(width, height, colour);
  return EncodePng(bitmap.get());
}

// A custom shadow: a red border 10 pixels wide around a transparent middle.
Bytes RedFrameShadow() {
  return Png(34, 87, [](int x, int y) { return x < 10 || x >= 24 || y < 10 || y >= 77 ? kRed : 0u; });
}

// Black at alpha a drawn over an opaque colour.
Argb Shaded(Argb colour, std::uint32_t alpha) {
  auto channel = [&](int shift) { return (((colour >> shift) & 0xFF) * (255 - alpha) / 255) << shift; };
  return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

struct ImageSize {
  int width;
  int height;
  friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

ImageSize DecodedSize(ByteView bytes) {
  Gdiplus::GpImage* image = ImageFromBytes(bytes);
  ImageSize size{ImageWidth(image), ImageHeight(image)};
  ReleaseImage(image);
  return size;
}

std::string Text(std::u16string_view text) { return Cp936FromUtf16(text); }

class SceneObjectTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (SkinPack().Count() == 0) SkinPack().Load(EmbeddedSkinPack());
  }
  void SetUp() override {
    ASSERT_FALSE(SkinPack().GetResource(Text(u"关闭按钮_VadidadUZ_资源_1")).empty())
        << "the embedded skin pack did not load";
  }

  HWND open(int width = 300, int height = 200) {
    windows.push_back(std::make_unique<TestWindow>(100, 100, width, height));
    return windows.back()->get();
  }

  BoundCallable recorder(int who) {
    return MakeBoundCallable(4, [this, who](const CallArguments& a) {
      calls.push_back({who, a[0], a[1], a[2], a[3]});
      return 0;
    });
  }
  void listen(Scene& target) {
    target.setStateCallback(recorder(kState));
    target.setInputCallback(recorder(kInput));
    target.setCaptionCallback(recorder(kCaption));
  }

  static LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageW(window, message, wParam, lParam);
  }
  // Resizes through the system, after the first size message that every new window gets.
  static void Resize(HWND window, int width, int height) {
    Send(window, WM_SIZE, SIZE_RESTORED, 0);
    ::SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  static void Click(HWND window, int x, int y) {
    Send(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    Send(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    Send(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }

  // The frame's parts in creation order: background, shadow, caption buttons, title.
  static std::vector<int> Children(int root) {
    std::vector<int> ids;
    for (const Element& e : ElementTable()) {
      if (e.parent == root && root != 0) ids.push_back(e.id);
    }
    return ids;
  }
  static std::vector<FloatRect> ChildRects(int root) {
    std::vector<FloatRect> rects;
    for (int id : Children(root)) rects.push_back(GetRect(id));
    return rects;
  }
  static Pixels Foreground(HWND window) {
    return ReadPixels(GetWindowPointer<Gdiplus::GpBitmap*>(window, p::kForegroundBitmap));
  }
  static int HandlersOf(HWND window) {
    return static_cast<int>(std::count_if(WindowNotificationTable().begin(), WindowNotificationTable().end(),
                                          [window](const WindowNotificationEntry& e) { return e.window == window; }));
  }

  // Declared first, so callbacks still record while the windows close.
  std::vector<Call> calls;
  Scene scene;
  std::vector<std::unique_ptr<TestWindow>> windows;
};

enum class Shadow { BuiltIn, Empty, Custom };

TEST_F(SceneObjectTest, EachFrameKindPlacesShadowBackgroundCaptionButtonsAndTitle) {
  struct Row {
    const char* name;
    int kind;
    int layered;
    int buttons;
    bool title;
    Shadow shadow;
    std::optional<FrameInsets> insets;
    std::vector<FloatRect> parts;
  };
  const Row rows[] = {
      {"close, kind 1 layered", 1, 1, cb::kClose, true, Shadow::BuiltIn, std::nullopt,
       {{9, 9, 383, 282}, {0, 0, 401, 301}, {358, 10, 32, 28}, {12, 10, 336, 22}}},
      {"close and minimise, kind 0 not layered", 0, 0, cb::kClose | cb::kMinimise, false, Shadow::BuiltIn,
       std::nullopt, {{0, 0, 400, 300}, {-5, -4, 412, 308}, {366, 2, 32, 28}, {334, 2, 32, 28}}},
      {"close, maximise, minimise, kind 2", 2, 0, cb::kClose | cb::kMaximise | cb::kMinimise, true,
       Shadow::BuiltIn, std::nullopt,
       {{0, 0, 400, 300}, {355, 0, 32, 28}, {323, 0, 30, 23}, {291, 0, 32, 28}, {3, 3, 278, 22}}},
      {"minimise alone leaves the close slot free, kind 0 layered", 0, 1, cb::kMinimise, false, Shadow::BuiltIn,
       std::nullopt, {{6, 5, 386, 290}, {0, 0, 400, 300}, {327, 6, 32, 28}}},
      {"all five, kind 1 not layered", 1, 0, 62, true, Shadow::BuiltIn, std::nullopt,
       {{0, 0, 400, 300}, {-8, -8, 416, 317}, {366, 2, 32, 28}, {334, 2, 30, 23}, {302, 2, 32, 28},
        {270, 2, 30, 23}, {238, 2, 32, 28}, {3, 3, 225, 22}}},
      {"value 3 makes the close button only", 1, 1, 3, false, Shadow::BuiltIn, std::nullopt,
       {{9, 9, 383, 282}, {0, 0, 401, 301}, {358, 10, 32, 28}}},
      {"value 1 makes no button", 1, 1, 1, true, Shadow::BuiltIn, std::nullopt,
       {{9, 9, 383, 282}, {0, 0, 401, 301}, {12, 10, 390, 22}}},
      {"an empty custom shadow is the built-in one", 1, 1, 0, false, Shadow::Empty, std::nullopt,
       {{9, 9, 383, 282}, {0, 0, 401, 301}}},
      {"custom shadow, kind 1 layered", 1, 1, 0, false, Shadow::Custom, std::nullopt,
       {{9, 9, 383, 282}, {0, 0, 400, 300}}},
      {"custom shadow with insets, kind 0 layered", 0, 1, 0, false, Shadow::Custom, FrameInsets{4, 3, 8, 6},
       {{4, 3, 392, 294}, {0, 0, 400, 300}}},
  };
  const Bytes custom = RedFrameShadow();
  const Bytes empty;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HWND window = open(400, 300);
    Scene frame;
    const int root = frame.create({.window = window,
                                   .captionButtons = row.buttons,
                                   .title = row.title ? std::optional<std::string>(Text(u"标题")) : std::nullopt,
                                   .frameKind = row.kind,
                                   .shadowPicture = row.shadow == Shadow::BuiltIn ? std::nullopt
                                                    : row.shadow == Shadow::Empty ? std::optional<ByteView>(empty)
                                                                                  : std::optional<ByteView>(custom),
                                   .backgroundInsets = row.insets,
                                   .layered = row.layered});
    ASSERT_GT(root, kLastNonElementId);
    EXPECT_EQ(ChildRects(root), row.parts);
    EXPECT_EQ(GetWindowInt(window, p::kLayered), row.kind == 2 ? 1 : row.layered);
    if (row.title) {
      EXPECT_EQ(GetText(Children(root).back()), Text(u"标题"));
    }
  }
}

TEST_F(SceneObjectTest, EachFrameKindPaintsItsShadowAroundTheBackground) {
  struct Point {
    int x;
    int y;
    Argb colour;
  };
  struct Row {
    const char* name;
    int kind;
    int layered;
    std::vector<Point> points;
  };
  // The right-angle shadow's columns 6 and 8 have alpha 0x2A and 0x45, the rounded one's column 3 has 0x21;
  // both are transparent inside their margins.
  const Row rows[] = {
      {"kind 0 layered", 0, 1, {{3, 100, 0x21000000}, {150, 100, kGreen}, {7, 100, kGreen}}},
      {"kind 0 not layered", 0, 0, {{150, 100, kGreen}, {1, 100, kGreen}}},
      {"kind 1 layered", 1, 1, {{6, 100, 0x2A000000}, {8, 100, 0x45000000}, {9, 100, kGreen}, {150, 100, kGreen}}},
      {"kind 1 not layered", 1, 0, {{0, 100, Shaded(kGreen, 0x45)}, {1, 100, kGreen}, {150, 100, kGreen}}},
      {"kind 2", 2, 0, {{0, 100, kGreen}, {1, 1, kGreen}, {150, 100, kGreen}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HWND window = open();
    Scene frame;
    ASSERT_NE(
        frame.create({.window = window, .backgroundColour = kGreen, .frameKind = row.kind, .layered = row.layered}), 0);
    const Pixels pixels = Foreground(window);
    for (const Point& point : row.points) {
      EXPECT_PRED3(Near, pixels.at(point.x, point.y), point.colour, 8)
          << "at " << point.x << "," << point.y << ": " << Hex(pixels.at(point.x, point.y));
    }
    // Only the rounded frame without layering clips the window to a rounded region.
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    const bool rounded = ::GetWindowRgn(window, region) != ERROR;
    EXPECT_EQ(rounded, row.kind == 0 && row.layered == 0);
    if (rounded) {
      EXPECT_FALSE(::PtInRegion(region, 0, 0));
      EXPECT_TRUE(::PtInRegion(region, 150, 100));
    }
    ::DeleteObject(region);
  }
}

TEST_F(SceneObjectTest, CustomShadowIsDrawnOverTheBackgroundAtItsMargins) {
  HWND window = open();
  const Bytes shadow = RedFrameShadow();
  ASSERT_NE(scene.create({.window = window,
                          .backgroundColour = kGreen,
                          .frameKind = 0,
                          .shadowPicture = shadow,
                          .shadowMargins = FloatMargins{10, 10, 10, 10},
                          .backgroundInsets = FrameInsets{4, 3, 8, 6},
                          .layered = 1}),
            0);
  const Pixels pixels = Foreground(window);
  for (auto [x, y] : {std::pair{2, 2}, std::pair{9, 100}, std::pair{290, 195}}) {
    EXPECT_PRED3(Near, pixels.at(x, y), kRed, 2) << x << "," << y;
  }
  EXPECT_PRED3(Near, pixels.at(10, 100), kGreen, 2) << "past its 10-pixel margin the shadow is transparent";
}

TEST_F(SceneObjectTest, BackgroundColourDefaultsByPictureAndKind) {
  const Bytes picture = Png(20, 20, [](int, int) { return kBlue; });
  struct Row {
    const char* name;
    bool picture;
    std::optional<Argb> colour;
    int kind;
    Argb expected;
  };
  const Row rows[] = {
      {"no picture, no colour", false, std::nullopt, 0, 0x003BA4DD},
      {"picture, no colour, kind 0", true, std::nullopt, 0, 0xFF3BA4DD},
      {"picture, no colour, kind 1", true, std::nullopt, 1, 0xFF3BA4DD},
      {"picture, no colour, kind 2", true, std::nullopt, 2, 0x003BA4DD},
      {"colour given", true, 0x80102030, 0, 0x80102030},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Scene frame;
    ASSERT_NE(frame.create({.window = open(),
                            .picture = row.picture ? std::optional<ByteView>(picture) : std::nullopt,
                            .backgroundColour = row.colour,
                            .frameKind = row.kind}),
              0);
    EXPECT_EQ(frame.backgroundColour(), row.expected);
    EXPECT_EQ(GetFillColour(frame.backgroundElementId()), row.expected);
  }
}

TEST_F(SceneObjectTest, RootElementEventsReachTheCallbacksInOrder) {
  HWND window = open();
  const int root = scene.create({.window = window, .frameKind = 2, .drag = 0});
  listen(scene);
  struct Step {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::vector<Call> calls;
    int hover;
  };
  const Step steps[] = {
      {"enter and move",
       WM_MOUSEMOVE,
       MK_SHIFT,
       MAKELPARAM(50, 60),
       {{kState, root, 1, MK_SHIFT, 0}, {kInput, root, 8, Packed(50, 60), 0}},
       1},
      {"left down",
       WM_LBUTTONDOWN,
       MK_LBUTTON,
       MAKELPARAM(50, 60),
       {{kState, root, 2, Packed(50, 60), root}, {kInput, root, 2, 0, 0}},
       2},
      {"move while pressed",
       WM_MOUSEMOVE,
       MK_LBUTTON,
       MAKELPARAM(52, 61),
       {{kInput, root, 8, Packed(52, 61), root}},
       2},
      {"left up", WM_LBUTTONUP, 0, MAKELPARAM(52, 61), {{kInput, root, 3, 0, 0}}, 2},
      {"left double click", WM_LBUTTONDBLCLK, 0, MAKELPARAM(52, 61), {{kInput, root, 4, 0, 0}}, 2},
      {"right down", WM_RBUTTONDOWN, 0, MAKELPARAM(52, 61), {{kInput, root, 5, 0, 0}}, 2},
      {"right up", WM_RBUTTONUP, 0, MAKELPARAM(52, 61), {{kInput, root, 6, 0, 0}}, 2},
      {"right double click", WM_RBUTTONDBLCLK, 0, MAKELPARAM(52, 61), {{kInput, root, 7, 0, 0}}, 2},
      {"character to the focused root", WM_CHAR, 'A', 0x1E0001, {{kInput, root, 9, 'A', 0x1E0001}}, 2},
      {"leave", WM_MOUSELEAVE, 0, 0, {{kState, root, 0, 0, 0}}, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    calls.clear();
    Send(window, step.message, step.wParam, step.lParam);
    EXPECT_EQ(calls, step.calls);
    EXPECT_EQ(scene.hoverState(), step.hover);
  }
}

// Records WM_NCLBUTTONDOWN as the system sees it sent, whoever sends it.
std::vector<std::pair<HWND, WPARAM>> ncLeftDowns;

LRESULT CALLBACK RecordNcLeftDown(int code, WPARAM wParam, LPARAM lParam) {
  const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && message->message == WM_NCLBUTTONDOWN)
    ncLeftDowns.emplace_back(message->hwnd, message->wParam);
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(SceneObjectTest, ALeftPressOnTheRootStartsTheSystemMoveOnlyWhenDragging) {
  HHOOK hook = ::SetWindowsHookExW(WH_CALLWNDPROC, &RecordNcLeftDown, nullptr, ::GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  struct Row {
    const char* name;
    std::optional<int> drag;
    int x;
    int y;
    std::size_t moves;
  };
  // A press on the close button (at 255..287 × 0..28 in a 300-wide kind 2 frame) goes to the button.
  const Row rows[] = {{"drag by default", std::nullopt, 50, 60, 1},
                      {"drag 0", 0, 50, 60, 0},
                      {"press on a caption button", 1, 260, 10, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HWND window = open();
    Scene frame;
    ASSERT_NE(frame.create({.window = window, .captionButtons = cb::kClose, .frameKind = 2, .drag = row.drag}), 0);
    frame.setInputCallback(recorder(kInput));
    ncLeftDowns.clear();
    Send(window, WM_MOUSEMOVE, 0, MAKELPARAM(row.x, row.y));
    Send(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.x, row.y));
    Send(window, WM_LBUTTONUP, 0, MAKELPARAM(row.x, row.y));
    EXPECT_EQ(ncLeftDowns.size(), row.moves);
    for (const auto& [target, hitTest] : ncLeftDowns) {
      EXPECT_EQ(target, window);
      EXPECT_EQ(hitTest, static_cast<WPARAM>(HTCAPTION));
    }
  }
  ::UnhookWindowsHookEx(hook);
  // The press reached the input callback before the move began, with and without dragging.
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const Call& c) { return c.b == 2; }), 2);
}

TEST_F(SceneObjectTest, CaptionButtonsReportTheirTypeToTheCaptionCallback) {
  HWND window = open(400, 300);
  ASSERT_NE(scene.create({.window = window, .captionButtons = 62, .frameKind = 1, .layered = 1, .drag = 0}), 0);
  listen(scene);
  const std::vector<int> parts = Children(scene.rootElementId());
  ASSERT_EQ(parts.size(), 7u);
  const int types[] = {cb::kClose, cb::kMaximise, cb::kMinimise, cb::kSkin, cb::kMenu};
  std::vector<Call> expected;
  for (std::size_t i = 0; i < 5; ++i) {
    const int type = types[i];
    const int id = parts[2 + i];
    Click(window, scene.captionButtonLeft(type) + 5, scene.captionButtonTop(type) + 5);
    expected.push_back({kCaption, type, id, window_notification::kLeftDown, 0});
    expected.push_back({kCaption, type, id, window_notification::kLeftUp, 0});
  }
  EXPECT_EQ(calls, expected) << "only the caption callback hears the buttons";

  calls.clear();
  scene.onCaptionButton(scene.rootElementId(), window_notification::kLeftUp);
  scene.disableCaptionButton(cb::kClose, 1);
  Click(window, scene.captionButtonLeft(cb::kClose) + 5, scene.captionButtonTop(cb::kClose) + 5);
  EXPECT_TRUE(calls.empty());

  scene.moveCaptionButton(cb::kMinimise, 5, 6);
  EXPECT_EQ(GetRect(parts[4]), (FloatRect{5, 6, 32, 28}));
  EXPECT_EQ(scene.captionButtonLeft(cb::kMinimise), 5);
  EXPECT_EQ(scene.captionButtonTop(cb::kMinimise), 6);
  scene.moveCaptionButton(64, 7, 8);
  scene.disableCaptionButton(64, 1);
  EXPECT_EQ(scene.captionButtonLeft(64), 0);
  EXPECT_EQ(scene.captionButtonTop(64), 0);
  EXPECT_EQ(ChildRects(scene.rootElementId())[6], (FloatRect{230, 10, 32, 28})) << "an unknown type moved a button";
}

TEST_F(SceneObjectTest, ResizingLaysTheFrameOutAgainBeforeTellingTheStateCallback) {
  struct Row {
    const char* name;
    int kind;
    int layered;
    bool customShadow;
    int fixedSize;
    std::vector<FloatRect> parts;  // after the resize from 300 × 200 to 360 × 250
  };
  const Row rows[] = {
      {"kind 1 layered", 1, 1, false, 0,
       {{8, 9, 343, 232}, {0, 0, 360, 250}, {318, 10, 32, 28}, {286, 10, 32, 28}, {12, 10, 204, 22}}},
      {"kind 1 not layered", 1, 0, false, 0,
       {{0, 0, 359, 249}, {-8, -8, 376, 267}, {326, 2, 32, 28}, {294, 2, 32, 28}, {3, 3, 221, 22}}},
      {"kind 0 layered, custom shadow with insets", 0, 1, true, 0,
       {{4, 3, 352, 244}, {0, 0, 360, 250}, {319, 6, 32, 28}, {287, 6, 32, 28}, {8, 6, 209, 22}}},
      {"kind 0 not layered", 0, 0, false, 0,
       {{0, 0, 360, 250}, {-5, -4, 372, 258}, {326, 2, 32, 28}, {294, 2, 32, 28}, {3, 3, 221, 22}}},
      {"kind 2", 2, 0, false, 0,
       {{0, 0, 360, 250}, {315, 0, 32, 28}, {283, 0, 32, 28}, {3, 3, 210, 22}}},
      {"kind 2, fixed size", 2, 0, false, 1,
       {{0, 0, 300, 200}, {255, 0, 32, 28}, {223, 0, 32, 28}, {3, 3, 210, 22}}},
  };
  const Bytes shadow = RedFrameShadow();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HWND window = open();
    Scene frame;
    const int root = frame.create({.window = window,
                                   .captionButtons = cb::kClose | cb::kMinimise,
                                   .title = Text(u"标题"),
                                   .frameKind = row.kind,
                                   .shadowPicture = row.customShadow ? std::optional<ByteView>(shadow) : std::nullopt,
                                   .backgroundInsets = FrameInsets{4, 3, 8, 6},
                                   .layered = row.layered,
                                   .fixedSize = row.fixedSize});
    std::vector<Call> told;
    frame.setStateCallback(MakeBoundCallable(4, [&](const CallArguments& a) {
      // What the callback sees of the frame shows whether the layout came first.
      told.push_back({kState, a[0], a[1], a[2], frame.captionButtonLeft(cb::kClose)});
      return 0;
    }));
    Resize(window, 360, 250);
    EXPECT_EQ(ChildRects(root), row.parts);
    if (row.fixedSize == 0) {
      EXPECT_EQ(told,
                (std::vector<Call>{{kState, root, 6, 0, static_cast<int>(row.parts[row.kind == 2 ? 1 : 2].left)}}));
    } else {
      EXPECT_TRUE(told.empty());
    }
    if (row.kind == 0 && row.layered == 0) {
      HRGN region = ::CreateRectRgn(0, 0, 0, 0);
      ASSERT_NE(::GetWindowRgn(window, region), ERROR);
      EXPECT_TRUE(::PtInRegion(region, 355, 125)) << "the region follows the new size";
      ::DeleteObject(region);
    }
  }
}

TEST_F(SceneObjectTest, AnExtendedBackgroundIsMadeAgainAtEveryNewSize) {
  // A plain picture extends in its own colour; wherever the extension is missing the green fill shows instead.
  const Bytes picture = Png(240, 160, [](int, int) { return kRed; });
  HWND window = open();
  ASSERT_NE(scene.create({.window = window,
                          .picture = picture,
                          .backgroundColour = kGreen,
                          .imageMode = 1,
                          .extend = 1,
                          .frameKind = 2}),
            0);
  Pixels pixels = Foreground(window);
  EXPECT_PRED3(Near, pixels.at(10, 10), kRed, 2);
  EXPECT_PRED3(Near, pixels.at(290, 190), kRed, 2);
  EXPECT_EQ(DecodedSize(scene.pictureBytes()), (ImageSize{300, 200}));

  Resize(window, 360, 250);
  pixels = Foreground(window);
  EXPECT_PRED3(Near, pixels.at(350, 240), kRed, 2);
  EXPECT_EQ(DecodedSize(scene.pictureBytes()), (ImageSize{360, 250}));

  // The picture still shows the image, so it must survive the request and the repaints after it.
  scene.releaseBackgroundImage();
  RepaintRootElement(window);
  EXPECT_PRED3(Near, Foreground(window).at(350, 240), kRed, 2);
  EXPECT_EQ(DecodedSize(scene.pictureBytes()), (ImageSize{360, 250}));

  // A picture set later is the one made again at the next size, not the one given at creation.
  scene.setPicture(Png(240, 160, [](int, int) { return kBlue; }), 1, 1, {});
  Resize(window, 330, 230);
  EXPECT_PRED3(Near, Foreground(window).at(320, 220), kBlue, 2);
  EXPECT_EQ(DecodedSize(scene.pictureBytes()), (ImageSize{330, 230}));
}

TEST_F(SceneObjectTest, TheBackgroundPictureIsReachedThroughTheScene) {
  const Bytes red = Png(40, 30, [](int, int) { return kRed; });
  const Bytes blue = Png(40, 30, [](int, int) { return kBlue; });
  HWND window = open();
  ASSERT_NE(scene.create({.window = window, .picture = red, .frameKind = 2, .drag = 0}), 0);
  EXPECT_EQ(scene.picture(), red);
  const Bytes png = scene.pictureBytes();
  ASSERT_GE(png.size(), 4u);
  EXPECT_EQ(Bytes(png.begin(), png.begin() + 4), (Bytes{0x89, 'P', 'N', 'G'}));
  EXPECT_EQ(DecodedSize(png), (ImageSize{40, 30}));
  const Bytes bmp = scene.pictureBytes("{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}");
  ASSERT_GE(bmp.size(), 2u);
  EXPECT_EQ(Bytes(bmp.begin(), bmp.begin() + 2), (Bytes{'B', 'M'}));
  EXPECT_TRUE(scene.pictureBytes("not a format").empty());

  // Without extend the new picture is still extended to the background's size.
  scene.setPicture(blue, 0, std::nullopt, {});
  EXPECT_EQ(scene.picture(), blue);
  EXPECT_EQ(DecodedSize(scene.pictureBytes()), (ImageSize{300, 200}));
  EXPECT_PRED3(Near, Foreground(window).at(250, 150), kBlue, 2);

  EXPECT_EQ(scene.backgroundColour(0xFF00FF00), 0xFF00FF00u);
  EXPECT_EQ(scene.backgroundColour(), 0xFF00FF00u);
  EXPECT_EQ(GetFillColour(scene.backgroundElementId()), 0xFF00FF00u);
  scene.fillBackground(0xFF123456);
  EXPECT_PRED3(Near, Foreground(window).at(150, 100), 0xFF123456u, 2);

  listen(scene);
  scene.setBackgroundMouseTransparent(0);
  Send(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 60));
  EXPECT_TRUE(calls.empty()) << "the background takes the press from the root";
  scene.setBackgroundMouseTransparent(1);
  // A later press, not the second half of a double click (sent presses share the last message time).
  RemoveWindowProperty(window, window_property::kLastPress);
  Send(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 60));
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(SceneObjectTest, ClosingTheWindowResetsTheSceneForAnotherWindow) {
  HWND first = open();
  scene.replaceStateCallback(recorder(kState));
  scene.setStateCallback(recorder(-1));
  scene.setInputCallback(recorder(-2));
  const SceneCreateArgs args{.window = first,
                             .captionButtons = cb::kClose | cb::kMaximise | cb::kMinimise,
                             .title = Text(u"标题"),
                             .frameKind = 1,
                             .layered = 1};
  const int root = scene.create(args);
  ASSERT_GT(root, kLastNonElementId);
  const std::size_t elements = ElementTable().size();

  HWND other = open();
  EXPECT_EQ(scene.create({.window = other, .frameKind = 2}), root);
  EXPECT_EQ(ElementTable().size(), elements);
  EXPECT_EQ(GetWindowInt(other, p::kRootElement), 0) << "a second create attached another window";

  Send(first, WM_MOUSEMOVE, 0, MAKELPARAM(150, 100));
  EXPECT_EQ(calls, (std::vector<Call>{{kState, root, 1, 0, 0}})) << "only the replaced state callback was kept";
  scene.setTitle(Text(u"新标题"));
  EXPECT_EQ(GetText(Children(root).back()), Text(u"新标题"));
  // Skin and menu were not made: their table entries hold no element, and id 0 matches none of them.
  scene.setCaptionCallback(recorder(kCaption));
  scene.onCaptionButton(0, window_notification::kLeftUp);
  EXPECT_EQ(calls.size(), 1u);

  const BoundCallable handler = MakeBoundCallable(4, [](const CallArguments&) { return 0; });
  scene.addNotificationHandler(window_notification::kLeftUp, handler);
  scene.addNotificationHandler(window_notification::kRightUp, handler);
  EXPECT_EQ(HandlersOf(first), 2);

  Send(first, WM_CLOSE, 0, 0);
  EXPECT_EQ(scene.rootElementId(), 0);
  EXPECT_EQ(HandlersOf(first), 0);
  EXPECT_EQ(scene.hoverState(), 0);
  EXPECT_EQ(scene.backgroundElementId(), 0);
  EXPECT_EQ(scene.captionButtonLeft(cb::kClose), 0);
  EXPECT_TRUE(scene.picture().empty());

  // The buttons of the new frame are placed by what it makes now: minimise next to close, with no maximise.
  HWND second = open(360, 250);
  const int again = scene.create({.window = second,
                                  .captionButtons = cb::kClose | cb::kMinimise,
                                  .title = Text(u"标题"),
                                  .frameKind = 1,
                                  .layered = 1});
  ASSERT_GT(again, kLastNonElementId);
  EXPECT_NE(again, root);
  EXPECT_EQ(ChildRects(again),
            (std::vector<FloatRect>{
                {9, 9, 343, 232}, {0, 0, 361, 251}, {318, 10, 32, 28}, {286, 10, 32, 28}, {12, 10, 264, 22}}));
  calls.clear();
  Click(second, scene.captionButtonLeft(cb::kMinimise) + 5, 15);
  Send(second, WM_MOUSEMOVE, 0, MAKELPARAM(150, 100));
  EXPECT_EQ(calls, (std::vector<Call>{{kCaption, cb::kMinimise, Children(again)[3], 2, 0},
                                      {kCaption, cb::kMinimise, Children(again)[3], 3, 0},
                                      {kState, again, 1, 0, 0}}));
}

TEST_F(SceneObjectTest, FailuresLeaveNothingBehind) {
  const std::size_t elements = ElementTable().size();
  HWND gone = open();
  windows.clear();
  EXPECT_EQ(scene.create({.window = nullptr}), 0);
  EXPECT_EQ(scene.create({.window = gone}), 0);
  EXPECT_EQ(ElementTable().size(), elements);

  // Before create every method finds no element and does nothing.
  scene.relayout();
  scene.repaint();
  scene.setTitle("x");
  scene.fillBackground(kRed);
  scene.setPicture(RedFrameShadow(), 0, 1, {});
  scene.moveCaptionButton(cb::kClose, 1, 2);
  scene.disableCaptionButton(cb::kClose, 1);
  EXPECT_EQ(ElementTable().size(), elements);
  EXPECT_EQ(scene.rootElementId(), 0);
  EXPECT_EQ(scene.backgroundElementId(), 0);
  EXPECT_EQ(scene.hoverState(), 0);
  EXPECT_EQ(scene.captionButtonLeft(cb::kClose), 0);
  EXPECT_TRUE(scene.picture().empty());
  EXPECT_TRUE(scene.pictureBytes().empty());

  // Skin images missing from the pack: a button without normal image has no size, the shadow no picture.
  const std::string closeName = Text(u"关闭按钮_VadidadUZ_资源_1");
  const std::string shadowName = Text(u"直角矩形_阴影_外形框_VadidadUZ_资源");
  const Bytes closeImage = SkinPack().GetResource(closeName);
  const Bytes shadowImage = SkinPack().GetResource(shadowName);
  const std::string type = SkinPack().FindType(closeName);
  SkinPack().RemoveByName(closeName);
  SkinPack().RemoveByName(shadowName);
  HWND window = open(400, 300);
  const int root = scene.create(
      {.window = window, .backgroundColour = kGreen, .captionButtons = cb::kClose, .frameKind = 1, .layered = 1});
  SkinPack().Add(closeName, closeImage, type);
  SkinPack().Add(shadowName, shadowImage, type);
  EXPECT_EQ(ChildRects(root), (std::vector<FloatRect>{{9, 9, 383, 282}, {0, 0, 401, 301}, {358, 10, 0, 0}}));
  EXPECT_EQ(Foreground(window).at(6, 100) >> 24, 0u) << "a shadow was painted";
}

}  // namespace
}  // namespace test
}  // namespace tvl
