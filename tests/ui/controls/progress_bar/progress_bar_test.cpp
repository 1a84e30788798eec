// Progress bars in a real bound window under real GDI+: how far the value strip fills the bar for values in and
// out of range, the percentage text, the skin images, which strip a click reaches, and the life cycle.

#include "ui/controls/progress_bar/progress_bar.h"

#include "bound_window_fixture.h"

#include "base/codepage.h"
#include "ui/runtime/image_bytes.h"
#include "ui/runtime/skin_pack.h"
#include "ui/runtime/window_tables.h"
#include "ui/window/window_property_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tvl::test {
namespace {

// The resource of this test program that holds the skin pack (see CMakeLists.txt).
constexpr int kSkinPackResource = 1;
// Where the two strip images sit in the skin pack: background, then value.
constexpr int kSkinBackgroundImage = 54;
constexpr int kSkinValueImage = 55;

constexpr int kX = 20;
constexpr int kY = 40;
constexpr int kWidth = 200;
constexpr int kHeight = 20;
constexpr int kMiddleRow = kY + kHeight / 2;
// Above the percentage text.
constexpr int kFillRow = kY + 2;

constexpr Argb kBlue = 0xFF2040C0;
constexpr Argb kRed = 0xFFE03020;

Bytes EmbeddedSkinPack() {
  HRSRC info = ::FindResourceW(nullptr, MAKEINTRESOURCEW(kSkinPackResource), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  HGLOBAL loaded = info != nullptr ? ::LoadResource(nullptr, info) : nullptr;
  const auto* data = static_cast<const std::uint8_t*>(loaded != nullptr ? ::LockResource(loaded) : nullptr);
  return data != nullptr ? Bytes(data, data + ::SizeofResource(nullptr, info)) : Bytes();
}

Bytes SolidPng(Argb colour) {
  GdipBitmap bitmap = PatternBitmap(20, 20, [colour](int, int) { return colour; });
  return EncodePng(bitmap.get());
}

Pixels Decoded(ByteView bytes) {
  Gdiplus::GpImage* image = ImageFromBytes(bytes);
  Pixels pixels = ReadPixels(static_cast<Gdiplus::GpBitmap*>(image));
  ReleaseImage(image);
  return pixels;
}

// How a row of the bar above the text is split between the value colour, the background colour and anything else.
struct Fill {
  int value = 0;
  int background = 0;
  int other = 0;
};

// A window notification as the handler saw it: (element id, code, control kind, argument).
struct Note {
  int id;
  int code;
  int kind;
  int argument;
  friend bool operator==(const Note&, const Note&) = default;
};

void PrintTo(const Note& n, std::ostream* out) {
  *out << "{" << n.id << ", " << n.code << ", " << n.kind << ", " << n.argument << "}";
}

class ProgressBarTest : public BoundWindowTest {
 protected:
  void SetUp() override {
    if (SkinPack().Count() == 0) SkinPack().Load(EmbeddedSkinPack());
    ASSERT_GE(SkinPack().Count(), kSkinValueImage) << "the embedded skin pack did not load";
    attach(Layered::Yes);
    for (int code = window_notification::kLeftDown; code <= window_notification::kMouseMove; ++code) {
      AddNotificationHandler(code, hwnd(), MakeBoundCallable(4, [this](const CallArguments& a) {
                               notes.push_back({a[0], a[1], a[2], a[3]});
                               return 0;
                             }));
    }
  }

  void TearDown() override {
    // The table is process-wide and a later window may get this handle again.
    std::erase_if(WindowNotificationTable(),
                  [this](const WindowNotificationEntry& entry) { return entry.window == hwnd(); });
  }

  ProgressBarCreateArgs args() const {
    return {.placement = {root, kX, kY, kWidth, kHeight},
            .backgroundImage = SolidPng(kBlue), .valueImage = SolidPng(kRed), .margins = FloatMargins{7, 7, 7, 7}};
  }

  // Creates the bar and returns the ids of the elements it made: background, value and, with text, the label.
  std::vector<int> create(const ProgressBarCreateArgs& a) {
    const std::size_t before = ElementTable().size();
    EXPECT_NE(bar.create(a), 0);
    std::vector<int> ids;
    for (std::size_t k = before; k < ElementTable().size(); ++k) ids.push_back(ElementTable()[k].id);
    return ids;
  }

  Pixels picture() const {
    return ReadPixels(GetWindowPointer<Gdiplus::GpBitmap*>(hwnd(), window_property::kForegroundBitmap));
  }

  Fill fill() const {
    const Pixels pixels = picture();
    Fill result;
    for (int x = kX; x < kX + kWidth; ++x) {
      const std::uint32_t v = pixels.at(x, kFillRow);
      if (Near(v, kRed, 8)) {
        ++result.value;
      } else if (Near(v, kBlue, 8)) {
        ++result.background;
      } else {
        ++result.other;
      }
    }
    return result;
  }

  // Dark ink (text) inside the bar.
  int ink() const {
    const Pixels pixels = picture();
    int count = 0;
    for (int y = kY; y < kY + kHeight; ++y) {
      for (int x = kX; x < kX + kWidth; ++x) {
        const std::uint32_t v = pixels.at(x, y);
        if (std::max({(v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF}) < 0x60) ++count;
      }
    }
    return count;
  }

  std::vector<Note> notes;
  ProgressBar bar;
};

void ExpectFill(const Fill& fill, int valueWidth) {
  EXPECT_NEAR(fill.value, valueWidth, 1);
  EXPECT_NEAR(fill.background, kWidth - valueWidth, 1);
  EXPECT_LE(fill.other, 2);
}

TEST_F(ProgressBarTest, SetValueClampsAndFillsInProportion) {
  create(args());
  ExpectFill(fill(), 0);
  struct Row {
    int value;
    int expectedValue;
    int expectedWidth;
  };
  // In this order: shrinking must bring the background back where the fill was.
  const Row rows[] = {{37, 37, 74}, {100, 100, 200}, {250, 100, 200}, {-5, 0, 0}, {30, 30, 60}, {INT_MIN, 0, 0},
                      {INT_MAX, 100, 200}, {1, 1, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    bar.setValue(row.value);
    EXPECT_EQ(bar.value(), row.expectedValue);
    EXPECT_EQ(bar.width(), row.expectedWidth) << "the width reads the value strip";
    ExpectFill(fill(), row.expectedWidth);
  }
}

TEST_F(ProgressBarTest, CreationTakesTheRangeAndClampsTheValue) {
  struct Row {
    const char* name;
    std::optional<int> minimum;
    std::optional<int> maximum;
    std::optional<int> value;
    int expectedValue;
    int expectedWidth;
  };
  const Row rows[] = {
      {"defaults: 0 of 0 to 100", std::nullopt, std::nullopt, std::nullopt, 0, 0},
      {"a value above the range is clamped", std::nullopt, std::nullopt, 250, 100, kWidth},
      {"a value below the range is clamped", 50, 150, 10, 50, 0},
      {"shifted range", 50, 150, 100, 100, kWidth / 2},
      {"a maximum below the minimum becomes the minimum", 10, 5, 3, 10, kWidth},
      {"an empty range shows the full width", 7, 7, std::nullopt, 7, kWidth},
      {"the whole int range does not overflow", INT_MIN, INT_MAX, 0, 0, kWidth / 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ProgressBarCreateArgs a = args();
    a.minimum = row.minimum;
    a.maximum = row.maximum;
    a.value = row.value;
    const std::vector<int> ids = create(a);
    ASSERT_EQ(ids.size(), 2u) << "no label without text";
    EXPECT_EQ(bar.value(), row.expectedValue);
    EXPECT_EQ(GetWidth(ids[0]), kWidth) << "the background shows the maximum";
    ExpectFill(fill(), row.expectedWidth);
    bar.destroy();
  }
}

TEST_F(ProgressBarTest, TheTextFollowsTheTemplate) {
  struct Row {
    const char* name;
    std::optional<std::string> progressTemplate;
    int value;
    std::string expected;
  };
  const Row rows[] = {
      {"default template at 0", std::nullopt, 0, "0%"},
      {"default template", std::nullopt, 37, "37%"},
      {"clamped value", std::nullopt, 250, "100%"},
      {"every marker", "<&Progress&> of <&Progress&> ", 5, "5of 5"},
      {"the marker needs its blank", "<&Progress&>%", 37, "<&Progress&>%"},
      {"no marker", "Busy", 37, "Busy"},
      {"double-byte text around it", Cp936FromUtf16(u"已完成<&Progress&> %"), 42, Cp936FromUtf16(u"已完成42%")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ProgressBarCreateArgs a = args();
    a.showText = true;
    a.progressTemplate = row.progressTemplate;
    const std::vector<int> ids = create(a);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(GetRect(ids[2]), (FloatRect{kX, kY, kWidth, kHeight}));
    bar.setValue(row.value);
    EXPECT_EQ(GetText(ids[2]), row.expected);
    EXPECT_GT(ink(), 0);
    bar.destroy();
  }
}

TEST_F(ProgressBarTest, CaptionReplacesTheTextUntilTheNextValue) {
  ProgressBarCreateArgs a = args();
  a.showText = true;
  a.value = 20;
  const int label = create(a).at(2);
  EXPECT_EQ(GetText(label), "20%");
  bar.setCaption("<&Progress&> done");
  EXPECT_EQ(GetText(label), "<&Progress&> done");
  bar.setValue(21);
  EXPECT_EQ(GetText(label), "21%");
}

TEST_F(ProgressBarTest, WithoutTextOnlyTheStripChanges) {
  const std::vector<int> ids = create(args());
  ASSERT_EQ(ids.size(), 2u);
  const std::size_t elements = ElementTable().size();
  bar.setValue(60);
  bar.setCaption("60%");
  EXPECT_EQ(ElementTable().size(), elements);
  EXPECT_EQ(GetText(ids[0]), "");
  EXPECT_EQ(GetText(ids[1]), "");
  EXPECT_EQ(ink(), 0);
  ExpectFill(fill(), 120);
}

TEST_F(ProgressBarTest, DefaultImagesComeFromTheSkinPack) {
  const Pixels background = Decoded(SkinPack().GetDataAt(kSkinBackgroundImage));
  const Pixels value = Decoded(SkinPack().GetDataAt(kSkinValueImage));
  ASSERT_EQ(background.height, kHeight);
  ASSERT_EQ(value.height, kHeight);
  ProgressBarCreateArgs a = args();
  a.backgroundImage.reset();
  a.valueImage.reset();
  a.value = 50;
  create(a);

  // The height is the images' own, so every row of the bar is a row of the image's middle column.
  const Pixels shown = picture();
  for (int y = 0; y < kHeight; ++y) {
    SCOPED_TRACE(y);
    EXPECT_PRED3(Near, shown.at(kX + kWidth / 4, kY + y), value.at(value.width / 2, y), 3);
    EXPECT_PRED3(Near, shown.at(kX + 3 * kWidth / 4, kY + y), background.at(background.width / 2, y), 3);
  }
}

TEST_F(ProgressBarTest, MissingSkinImagesStillTakeTheirPlace) {
  const Bytes pack = EmbeddedSkinPack();
  SkinPack().Clear();
  ProgressBarCreateArgs a = args();
  a.backgroundImage.reset();
  a.valueImage.reset();
  a.value = 50;
  const std::vector<int> ids = create(a);
  SkinPack().Load(pack);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(GetRect(ids[0]), (FloatRect{kX, kY, kWidth, kHeight}));
  EXPECT_EQ(GetRect(ids[1]), (FloatRect{kX, kY, kWidth / 2, kHeight}));
  EXPECT_EQ(FindElementRecord(ids[0])->image, nullptr);
  EXPECT_EQ(FindElementRecord(ids[1])->image, nullptr);
  EXPECT_EQ(fill().other, kWidth) << "nothing is drawn";
}

TEST_F(ProgressBarTest, ClicksComeFromTheStripUnderTheMouseNeverTheText) {
  ProgressBarCreateArgs a = args();
  a.showText = true;
  a.value = 50;
  const std::vector<int> ids = create(a);
  ASSERT_EQ(ids.size(), 3u);
  const int background = ids[0];
  const int value = ids[1];
  const int strip = control_kind::kProgressStrip;

  const LPARAM overValue = At(kX + 40, kMiddleRow);
  const LPARAM overBackground = At(kX + 180, kMiddleRow);
  send(WM_MOUSEMOVE, 0, overValue);
  send(WM_LBUTTONDOWN, MK_LBUTTON, overValue);
  send(WM_LBUTTONUP, 0, overValue);
  send(WM_LBUTTONDBLCLK, MK_LBUTTON, overValue);
  send(WM_MOUSEMOVE, 0, overBackground);
  send(WM_RBUTTONDOWN, MK_RBUTTON, overBackground);
  send(WM_RBUTTONUP, 0, overBackground);
  send(WM_RBUTTONDBLCLK, MK_RBUTTON, overBackground);
  // A mouse move raises no notification: a strip does not take event 31.
  EXPECT_EQ(notes, (std::vector<Note>{{value, 2, strip, 0},
                                      {value, 3, strip, 0},
                                      {value, 4, strip, 0},
                                      {background, 5, strip, 0},
                                      {background, 6, strip, 0},
                                      {background, 7, strip, 0}}));
}

TEST_F(ProgressBarTest, GeometryMovesEveryPartAndANewWidthRescalesTheValue) {
  ProgressBarCreateArgs a = args();
  a.showText = true;
  a.value = 50;
  const std::vector<int> ids = create(a);
  ASSERT_EQ(ids.size(), 3u);

  bar.move(30, 50, 160, 24);
  EXPECT_EQ(GetRect(ids[0]), (FloatRect{30, 50, 160, 24}));
  EXPECT_EQ(GetRect(ids[1]), (FloatRect{30, 50, 80, 24}));
  EXPECT_EQ(GetRect(ids[2]), (FloatRect{30, 50, 160, 24}));
  EXPECT_EQ(bar.left(), 30);
  EXPECT_EQ(bar.width(), 80);
  bar.setValue(100);
  EXPECT_EQ(GetWidth(ids[1]), 160) << "the value scales to the new width";

  EXPECT_FALSE(bar.visible(false));
  for (int id : ids) EXPECT_FALSE(IsShown(id));
  EXPECT_TRUE(bar.visible(true));
  for (int id : ids) EXPECT_TRUE(IsShown(id));
}

TEST_F(ProgressBarTest, DestroyReleasesEverythingAndCreateStartsAfresh) {
  const std::size_t images = LoadedImageCount();
  ProgressBarCreateArgs a = args();
  a.showText = true;
  a.value = 30;
  const std::vector<int> first = create(a);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(LoadedImageCount(), images + 2);
  EXPECT_EQ(bar.create(args()), first[0]) << "a created bar stays as it is";
  EXPECT_EQ(bar.value(), 30);
  bar.setTag(7);
  bar.setTagText("tag");

  bar.destroy();
  EXPECT_EQ(bar.elementId(), 0);
  EXPECT_EQ(bar.tag(), 0);
  EXPECT_EQ(bar.tagText(), "");
  EXPECT_EQ(LoadedImageCount(), images);
  for (int id : first) {
    EXPECT_FALSE(IsShown(id));
    EXPECT_EQ(FindElementRecord(id)->image, nullptr);
    EXPECT_EQ(FindElementRecord(id)->font, nullptr);
  }
  // Their handlers are gone too: a click on the old place reaches nothing of the bar.
  send(WM_LBUTTONDOWN, MK_LBUTTON, At(kX + 10, kMiddleRow));
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(fill().other, kWidth) << "nothing is left but the transparent window";

  a.value = 80;
  const std::vector<int> second = create(a);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_NE(second[0], first[0]);
  EXPECT_EQ(GetText(second[2]), "80%");
  ExpectFill(fill(), 160);
}

TEST_F(ProgressBarTest, ClosingTheWindowReleasesTheBar) {
  const std::size_t images = LoadedImageCount();
  ProgressBarCreateArgs a = args();
  a.showText = true;
  create(a);
  send(WM_CLOSE, 0, 0);
  EXPECT_EQ(bar.elementId(), 0);
  EXPECT_EQ(LoadedImageCount(), images);
  bar.setValue(50);  // reaches nothing
  EXPECT_EQ(bar.value(), 0);
}

TEST_F(ProgressBarTest, AMissingParentMakesNothing) {
  const std::size_t images = LoadedImageCount();
  const std::size_t elements = ElementTable().size();
  ProgressBarCreateArgs a = args();
  a.placement.parent = 5000000;
  a.showText = true;
  EXPECT_EQ(bar.create(a), 0);
  EXPECT_EQ(ElementTable().size(), elements);
  EXPECT_EQ(LoadedImageCount(), images);
  EXPECT_NE(bar.create(args()), 0) << "a later create still works";
}

}  // namespace
}  // namespace tvl::test
