// Labels in a real bound window under real GDI+: mouse messages in, state callback calls and window
// notifications out, sizes, where the text ink lands, and the label's lifecycle.

#include "ui/controls/label/label.h"

#include "bound_window_fixture.h"

#include "ui/runtime/ui_default_font.h"
#include "ui/runtime/window_tables.h"
#include "ui/window/window_property_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace tvl::test {
namespace {

using Call = ControlCall;

// The bounding box of the text ink (opaque enough and not white) inside an area of the window picture.
struct Ink {
  int left = INT_MAX;
  int top = INT_MAX;
  int right = INT_MIN;  // inclusive
  int bottom = INT_MIN;
  int count = 0;
  double centreX() const { return (left + right + 1) / 2.0; }
  double centreY() const { return (top + bottom + 1) / 2.0; }
};

Ink FindInk(HWND window, const FloatRect& area) {
  Pixels pixels = ReadPixels(GetWindowPointer<Gdiplus::GpBitmap*>(window, window_property::kForegroundBitmap));
  Ink ink;
  for (int y = static_cast<int>(area.top); y < static_cast<int>(area.top + area.height); ++y) {
    for (int x = static_cast<int>(area.left); x < static_cast<int>(area.left + area.width); ++x) {
      const std::uint32_t v = pixels.at(x, y);
      const int darkest = std::min({(v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF});
      if ((v >> 24) < 0x80 || darkest >= 0x80) continue;
      ink.left = std::min(ink.left, x);
      ink.top = std::min(ink.top, y);
      ink.right = std::max(ink.right, x);
      ink.bottom = std::max(ink.bottom, y);
      ++ink.count;
    }
  }
  return ink;
}

// 0, 1 or 2: which third of [start, start + length) a position falls into.
int Third(double position, double start, double length) {
  return std::clamp(static_cast<int>((position - start) * 3 / length), 0, 2);
}

class LabelTest : public NotifiedWindowTest {
 protected:
  void SetUp() override {
    attachNotified(Layered::Yes);
  }

  Ink ink(const Label& shown) const {
    return FindInk(hwnd(), GetRect(shown.elementId()));
  }

  Label label;
};

TEST_F(LabelTest, MouseMessagesBecomeStateCallsAndNotificationsInOrder) {
  const int id = label.create({.placement = {root, 20, 20, 120, 40}, .text = "Label"});
  label.setStateCallback(stateRecorder());
  send(WM_MOUSEMOVE, 0, At(30, 30));
  send(WM_LBUTTONDOWN, MK_LBUTTON, At(31, 32));
  send(WM_LBUTTONUP, 0, At(32, 33));
  send(WM_LBUTTONDBLCLK, MK_LBUTTON, At(33, 30));
  send(WM_RBUTTONDOWN, MK_RBUTTON, At(34, 30));
  send(WM_RBUTTONUP, 0, At(35, 30));
  send(WM_RBUTTONDBLCLK, MK_RBUTTON, At(36, 30));
  send(WM_MOUSELEAVE, 0, 0);
  const int kind = control_kind::kLabel;
  EXPECT_EQ(calls, (std::vector<Call>{{'S', id, 1, 1, 0},
                                      {'N', id, 8, kind, Packed(10, 10)},
                                      {'S', id, 2, 0, 0},
                                      {'N', id, 2, kind, Packed(11, 12)},
                                      {'S', id, 1, 0, 0},
                                      {'S', id, 4, 0, 0},
                                      {'N', id, 3, kind, Packed(12, 13)},
                                      {'N', id, 4, kind, Packed(13, 10)},
                                      // Right down passes on the second argument of its event: the element id.
                                      {'N', id, 5, kind, id},
                                      {'N', id, 6, kind, Packed(15, 10)},
                                      {'N', id, 7, kind, Packed(16, 10)},
                                      {'S', id, 0, 1, 0}}));
}

TEST_F(LabelTest, AReleaseAfterPressingElsewhereStillClicks) {
  box(root, {180, 20, 60, 40}, 0xFF00FF00);
  const int id = label.create({.placement = {root, 20, 20, 120, 40}, .text = "Label"});
  label.setStateCallback(stateRecorder());
  send(WM_MOUSEMOVE, 0, At(190, 30));
  send(WM_LBUTTONDOWN, MK_LBUTTON, At(190, 30));
  calls.clear();
  send(WM_MOUSEMOVE, MK_LBUTTON, At(40, 30));
  send(WM_LBUTTONUP, 0, At(41, 31));
  EXPECT_EQ(calls, (std::vector<Call>{{'S', id, 1, 1, 0},
                                      {'N', id, 8, 1, Packed(20, 10)},
                                      {'S', id, 1, 0, 0},
                                      {'S', id, 4, 0, 0},
                                      {'N', id, 3, 1, Packed(21, 11)}}));
}

TEST_F(LabelTest, AutoSizeMeasuresTheTextWidthAndMakesTheHeightThirty) {
  struct Row {
    const char* name;
    std::string text;
    int fontSize;
    std::optional<float> width;
    std::optional<float> height;
    std::optional<float> expectedWidth;  // absent: the text's width
    float expectedHeight;
  };
  const Row rows[] = {
      {"empty text, height given", "", 12, std::nullopt, 25, 0, 25},
      {"empty text, nothing given", "", 12, std::nullopt, std::nullopt, 0, 30},
      {"large font, width given", "WWWW", 60, 50, std::nullopt, 50, 30},
      {"measured width", "WWWW", 20, std::nullopt, 60, std::nullopt, 60},
      {"large font, nothing given", "W", 48, std::nullopt, std::nullopt, std::nullopt, 30},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int id = label.create({.placement = {root, 10, 10, row.width, row.height},
                                 .text = row.text, .textStyle = {.fontSize = row.fontSize}});
    ASSERT_NE(id, 0);
    EXPECT_EQ(GetHeight(id), row.expectedHeight);
    if (row.expectedWidth) {
      EXPECT_EQ(GetWidth(id), *row.expectedWidth);
    } else {
      // Near-aligned ink lies inside the label; the measured width adds padding and advances, not a second text.
      const Ink drawn = ink(label);
      ASSERT_GT(drawn.count, 0);
      const float inkWidth = static_cast<float>(drawn.right + 1 - drawn.left);
      EXPECT_GE(drawn.left, 10);
      EXPECT_LE(drawn.right, 10 + GetWidth(id));
      EXPECT_LT(GetWidth(id), 2 * inkWidth);
    }
    label.destroy();
  }
}

TEST_F(LabelTest, AlignmentDecidesWhereTheInkLands) {
  struct Row {
    const char* name;
    std::optional<int> alignment;
    std::optional<int> verticalAfterCreate;  // set alignment with only the vertical value
    int column;                              // 0 left, 1 centre, 2 right third of the label
    int row;                                 // 0 top, 1 middle, 2 bottom third
  };
  const Row rows[] = {
      {"absent", std::nullopt, std::nullopt, 0, 1},
      {"2", 2, std::nullopt, 2, 1},
      {"3", 3, std::nullopt, 1, 1},
      {"4", 4, std::nullopt, 0, 0},
      {"5", 5, std::nullopt, 2, 2},
      {"2, then only vertical near", 2, 0, 2, 0},
  };
  const FloatRect area{30, 30, 210, 90};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    label.create({.placement = {root, area.left, area.top, area.width, area.height},
                  .text = "WW", .textStyle = {.fontSize = 20, .alignment = row.alignment}});
    if (row.verticalAfterCreate) label.setAlignment(std::nullopt, row.verticalAfterCreate);
    const Ink drawn = ink(label);
    ASSERT_GT(drawn.count, 0);
    EXPECT_EQ(Third(drawn.centreX(), area.left, area.width), row.column);
    EXPECT_EQ(Third(drawn.centreY(), area.top, area.height), row.row);
    label.destroy();
  }
}

TEST_F(LabelTest, AFaceThatMakesNoFontFallsBackToTheUiDefault) {
  struct Row {
    const char* name;
    std::string fontName;
    std::string expected;
  };
  const Row rows[] = {
      {"installed face", "WenQuanYi Micro Hei", "WenQuanYi Micro Hei"},
      {"unknown face", "No Such Face 7", UiDefaultFontName()},
      {"empty name", "", UiDefaultFontName()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int id = label.create(
        {.placement = {root, 10, 10, 200, 40}, .text = "Wg", .textStyle = {.fontName = row.fontName}});
    const Element* record = FindElementRecord(id);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->fontName, row.expected);
    EXPECT_NE(record->font, nullptr);
    EXPECT_GT(ink(label).count, 0);
    label.destroy();
  }
}

TEST_F(LabelTest, AccessorsCompareTruncatedValues) {
  const int id = label.create({.placement = {root, 12.7f, 20.5f, 100.9f, 30.2f},
                               .text = "Label"});
  record(id, {element_event::kMoved, element_event::kResized});
  EXPECT_EQ(label.left(), 12);
  EXPECT_EQ(label.height(), 30);
  EXPECT_EQ(label.left(12), 12);
  label.move(12, 20, 100, 30);
  EXPECT_EQ(GetRect(id), (FloatRect{12.7f, 20.5f, 100.9f, 30.2f}));
  EXPECT_TRUE(events.empty());

  label.move(13, std::nullopt, 101);
  EXPECT_EQ(GetRect(id), (FloatRect{13, 20.5f, 101, 30.2f}));
  EXPECT_EQ(events, (std::vector<EventRecord>{{id, element_event::kMoved, Packed(13, 20), 0},
                                              {id, element_event::kResized, Packed(101, 30), 0}}));
}

TEST_F(LabelTest, RestyleAndSetTextRepaintTheText) {
  label.create({.placement = {root, 20, 20, 200, 60}, .text = "Wide text"});
  const Ink before = ink(label);

  label.restyle({.textColour = 0xFFFF0000, .fontSize = 30});
  EXPECT_EQ(label.text(), "Wide text");
  EXPECT_EQ(label.textColour(), 0xFFFF0000u);
  const Ink larger = ink(label);
  EXPECT_GT(larger.bottom - larger.top, before.bottom - before.top);
  // The most opaque ink pixel carries the new colour (premultiplied, so red follows alpha).
  const Pixels pixels = ReadPixels(GetWindowPointer<Gdiplus::GpBitmap*>(hwnd(), window_property::kForegroundBitmap));
  std::uint32_t densest = 0;
  for (int y = larger.top; y <= larger.bottom; ++y) {
    for (int x = larger.left; x <= larger.right; ++x) densest = std::max(densest, pixels.at(x, y));
  }
  EXPECT_TRUE(Near(densest, 0xFFFF0000u, 0x30)) << Hex(densest);

  label.setText("i", Label::Repaint::Later);
  EXPECT_EQ(label.text(), "i");
  EXPECT_LT(ink(label).count, larger.count / 3);

  // Paint over the label behind its back: only a repaint asked for now brings the unchanged text back.
  const FloatRect area{20, 20, 200, 60};
  auto* foreground = GetWindowPointer<Gdiplus::GpGraphics*>(hwnd(), window_property::kForegroundGraphics);
  GdipBrush white = CreateSolidBrush(0xFFFFFFFF);
  FillRect(foreground, white.get(), area);
  label.setText("i", Label::Repaint::Later);
  EXPECT_EQ(ink(label).count, 0);
  label.setText("i", Label::Repaint::Now);
  EXPECT_GT(ink(label).count, 0);
}

TEST_F(LabelTest, DestroyReleasesTheElementAndCreateStartsAfresh) {
  const int first = label.create({.placement = {root, 20, 20, 120, 40}, .text = "One"});
  EXPECT_EQ(label.create({.placement = {root, 50, 50}, .text = "Two"}), first);
  EXPECT_EQ(label.text(), "One");
  label.setStateCallback(stateRecorder());
  label.setTag(7);
  label.setTagText("tag");

  label.destroy();
  EXPECT_EQ(label.elementId(), 0);
  EXPECT_EQ(label.text(), "");
  EXPECT_EQ(label.tag(), 0);
  EXPECT_EQ(label.tagText(), "");
  EXPECT_FALSE(IsShown(first));
  EXPECT_EQ(FindInk(hwnd(), {20, 20, 120, 40}).count, 0);
  const Element* old = FindElementRecord(first);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->font, nullptr);
  EXPECT_EQ(old->textBrush, nullptr);
  EXPECT_EQ(old->stringFormat, nullptr);

  // A callback offered while there is no element is not kept.
  label.setStateCallback(stateRecorder());
  const int second = label.create({.placement = {root, 20, 20, 120, 40}, .text = "Two"});
  EXPECT_NE(second, first);
  EXPECT_EQ(label.text(), "Two");
  EXPECT_GT(ink(label).count, 0);
  send(WM_LBUTTONDOWN, MK_LBUTTON, At(30, 30));
  EXPECT_EQ(calls, (std::vector<Call>{{'N', second, 2, 1, Packed(10, 10)}}));
}

TEST_F(LabelTest, ClosingItsWindowDestroysTheLabelAndOnlyThatWindowsLabel) {
  TestWindow otherWindow(450, 100, 200, 100);
  const int otherRoot = AttachWindow(otherWindow.get(), Layered::Yes);
  label.create({.placement = {root, 20, 20, 120, 40}, .text = "Here"});
  label.destroy();
  const int moved = label.create({.placement = {otherRoot, 10, 10, 120, 40},
                                  .text = "There"});

  // The first window's element is still in the table; closing that window must leave the label alone.
  send(WM_CLOSE, 0, 0);
  EXPECT_EQ(label.elementId(), moved);
  EXPECT_TRUE(label.visible());

  ::SendMessageW(otherWindow.get(), WM_CLOSE, 0, 0);
  EXPECT_EQ(label.elementId(), 0);
  EXPECT_EQ(label.text(), "");
  EXPECT_EQ(FindElement(moved), 0);
}

}  // namespace
}  // namespace tvl::test
