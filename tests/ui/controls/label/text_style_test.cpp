// What each text control paints with when create is given no text fields. The Label, the Button, the Link (made of
// a Label) and the progress bar's percentage text (a Label too) share one set of text fields but not its defaults.

#include "ui/controls/button/button.h"
#include "ui/controls/label/label.h"
#include "ui/controls/link/link.h"
#include "ui/controls/progress_bar/progress_bar.h"

#include "bound_window_fixture.h"

#include "ui/runtime/gdiplus_owners.h"
#include "ui/runtime/ui_default_font.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace tvl::test {
namespace {

// The look a text element holds, with its string format read back from GDI+.
struct TextLook {
  Argb textColour = 0;
  int fontSize = 0;
  int fontStyle = 0;
  int effectKind = 0;
  Argb effectColour = 0;
  int horizontal = -1;
  int vertical = -1;
  int trimming = -1;
  int formatFlags = -1;
  std::string fontName;
  friend bool operator==(const TextLook&, const TextLook&) = default;
};

void PrintTo(const TextLook& l, std::ostream* out) {
  *out << std::hex << "{colour " << l.textColour << ", effect colour " << l.effectColour << std::dec << ", size "
       << l.fontSize << ", style " << l.fontStyle << ", effect " << l.effectKind << ", align " << l.horizontal << "/"
       << l.vertical << ", trimming " << l.trimming << ", flags " << l.formatFlags << ", font " << l.fontName << "}";
}

TextLook LookOf(int id) {
  TextLook look;
  const Element* record = FindElementRecord(id);
  if (record == nullptr) return look;
  look.textColour = record->textColour;
  look.fontSize = record->fontSize;
  look.fontStyle = record->fontStyle;
  look.effectKind = record->effectKind;
  look.effectColour = record->effectColour;
  look.fontName = record->fontName;
  if (Gdiplus::GpStringFormat* format = record->stringFormat; format != nullptr) {
    Gdiplus::StringAlignment horizontal{};
    Gdiplus::StringAlignment vertical{};
    Gdiplus::StringTrimming trimming{};
    INT flags = 0;
    gdip::GdipGetStringFormatAlign(format, &horizontal);
    gdip::GdipGetStringFormatLineAlign(format, &vertical);
    gdip::GdipGetStringFormatTrimming(format, &trimming);
    gdip::GdipGetStringFormatFlags(format, &flags);
    look = {look.textColour, look.fontSize, look.fontStyle, look.effectKind, look.effectColour, horizontal, vertical,
            trimming, flags, look.fontName};
  }
  return look;
}

class TextStyleTest : public BoundWindowTest {
 protected:
  void SetUp() override { attach(Layered::Yes); }

  // Creates a control and returns the id of the element that paints its text: the last one it made.
  int created(const std::function<void()>& create) {
    const std::size_t before = ElementTable().size();
    create();
    return ElementTable().size() > before ? ElementTable().back().id : 0;
  }
};

TEST_F(TextStyleTest, EachControlKeepsItsOwnDefaults) {
  constexpr int kNear = Gdiplus::StringAlignmentNear;
  constexpr int kCentre = Gdiplus::StringAlignmentCenter;
  // What GDI+ gives a new string format, which a control keeps unless it sets its own.
  constexpr int kFormatsOwnTrimming = Gdiplus::StringTrimmingCharacter;
  constexpr int kNoTrimming = Gdiplus::StringTrimmingNone;
  constexpr Argb kBlack = 0xFF000000;
  const std::string font = UiDefaultFontName();

  Label label;
  Button button;
  Link link;
  ProgressBar bar;
  struct Row {
    const char* name;
    std::function<void()> create;
    TextLook expected;
  };
  const Row rows[] = {
      {"label", [&] { label.create({.placement = {root, 10, 10, 100, 20}, .text = "Text"}); },
       {kBlack, 12, 0, 0, 0xC8000000, kNear, kCentre, kFormatsOwnTrimming, 0, font}},
      {"button: the caption sits in the middle", [&] { button.create({.placement = {root, 10, 40, 100, 20}, .text = "Text"}); },
       {kBlack, 12, 0, 0, 0xC8000000, kCentre, kCentre, kFormatsOwnTrimming, 0, font}},
      {"link: no trimming, a fainter glow", [&] { link.create({.placement = {root, 10, 70, 100, 20}, .text = "Text"}); },
       {kBlack, 12, 0, 0, 0x38000000, kNear, kCentre, kNoTrimming, 0, font}},
      {"progress text: centred, its own glow", [&] { bar.create({.placement = {root, 10, 100, 100, 20}, .showText = true}); },
       {kBlack, 12, 0, 0, 0x64000000, kCentre, kCentre, kFormatsOwnTrimming, 0, font}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int id = created(row.create);
    ASSERT_NE(id, 0);
    EXPECT_EQ(LookOf(id), row.expected);
  }
}

}  // namespace
}  // namespace tvl::test
