#include "ui/controls/label/text_style.h"

#include "base/codepage.h"
#include "ui/runtime/drawing.h"
#include "ui/runtime/element_core.h"
#include "ui/runtime/element_table.h"
#include "ui/runtime/redraw.h"
#include "ui/runtime/ui_default_font.h"

namespace tvl {
namespace {

constexpr int kProbeFontSize = 12;

}  // namespace

TextStyleArgs TextStyleArgs::withDefaults(const TextStyleArgs& defaults) const {
  return {.fontName = fontName ? fontName : defaults.fontName,
          .textColour = textColour ? textColour : defaults.textColour,
          .fontSize = fontSize ? fontSize : defaults.fontSize,
          .fontStyle = fontStyle ? fontStyle : defaults.fontStyle,
          .trimming = trimming ? trimming : defaults.trimming,
          .formatFlags = formatFlags ? formatFlags : defaults.formatFlags,
          .alignment = alignment ? alignment : defaults.alignment,
          .effectKind = effectKind ? effectKind : defaults.effectKind,
          .effectColour = effectColour ? effectColour : defaults.effectColour};
}

TextLook TextLook::Of(const TextStyleArgs& args) {
  return {.fontName = UsableFontName(args.fontName),
          .textColour = args.textColour.value_or(0),
          .fontSize = args.fontSize.value_or(0),
          .fontStyle = args.fontStyle.value_or(0),
          .trimming = args.trimming.value_or(0),
          .formatFlags = args.formatFlags.value_or(0),
          .alignment = args.alignment.value_or(0),
          .effectKind = args.effectKind.value_or(0),
          .effectColour = args.effectColour.value_or(0)};
}

GdipFont MakeFont(const std::string& name, int size, int style) {
  return CreateFont(Utf16FromCp936(name), static_cast<float>(size), style);
}

std::string UsableFontName(const std::optional<std::string>& name) {
  if (name && !name->empty() && MakeFont(*name, kProbeFontSize, 0)) return *name;
  return UiDefaultFontName();
}

GdipStringFormat MakeStringFormat(int flags) {
  Gdiplus::GpStringFormat* format = nullptr;
  if (gdip::GdipCreateStringFormat(flags, LANG_NEUTRAL, &format) != Gdiplus::Ok) return {};
  return GdipStringFormat(format);
}

void SetAlignments(Gdiplus::GpStringFormat* format, int horizontal, int vertical) {
  gdip::GdipSetStringFormatAlign(format, static_cast<Gdiplus::StringAlignment>(horizontal));
  gdip::GdipSetStringFormatLineAlign(format, static_cast<Gdiplus::StringAlignment>(vertical));
}

void ApplyAlignment(Gdiplus::GpStringFormat* format, std::optional<int> alignment) {
  constexpr int kNear = Gdiplus::StringAlignmentNear;
  constexpr int kCentre = Gdiplus::StringAlignmentCenter;
  constexpr int kFar = Gdiplus::StringAlignmentFar;
  if (!alignment) return SetAlignments(format, kNear, kCentre);
  switch (*alignment) {
    case label_alignment::kLeft: return SetAlignments(format, kNear, kCentre);
    case label_alignment::kCentre: return SetAlignments(format, kCentre, kCentre);
    case label_alignment::kRight: return SetAlignments(format, kFar, kCentre);
    case label_alignment::kCentreBoth: return SetAlignments(format, kCentre, kCentre);
    case label_alignment::kTopLeft: return SetAlignments(format, kNear, kNear);
    case label_alignment::kBottomRight: return SetAlignments(format, kFar, kFar);
    default: return;
  }
}

void SetElementAlignment(int elementId, GdipStringFormat& format, int formatFlags, std::optional<int> horizontal,
                         std::optional<int> vertical) {
  if (!format) format = MakeStringFormat(formatFlags);
  Gdiplus::GpStringFormat* raw = format.get();
  if (raw == nullptr) return;

  Gdiplus::StringAlignment oldHorizontal = Gdiplus::StringAlignmentNear;
  Gdiplus::StringAlignment oldVertical = Gdiplus::StringAlignmentNear;
  gdip::GdipGetStringFormatAlign(raw, &oldHorizontal);
  gdip::GdipGetStringFormatLineAlign(raw, &oldVertical);
  if (horizontal) gdip::GdipSetStringFormatAlign(raw, static_cast<Gdiplus::StringAlignment>(*horizontal));
  if (vertical) gdip::GdipSetStringFormatLineAlign(raw, static_cast<Gdiplus::StringAlignment>(*vertical));
  Gdiplus::StringAlignment newHorizontal = oldHorizontal;
  Gdiplus::StringAlignment newVertical = oldVertical;
  gdip::GdipGetStringFormatAlign(raw, &newHorizontal);
  gdip::GdipGetStringFormatLineAlign(raw, &newVertical);

  const Element* record = FindElementRecord(elementId);
  if (record == nullptr) return;
  // A format new to the element is repainted by the core; the same format changed in place is not.
  const bool alreadyHeld = record->stringFormat == raw;
  SetStringFormat(elementId, raw);
  if (alreadyHeld && (newHorizontal != oldHorizontal || newVertical != oldVertical) && IsShown(elementId)) {
    Redraw(FindElement(elementId));
  }
}

void TextStyle::makeFontAndBrush() {
  font = MakeFont(fontName, fontSize, fontStyle);
  textBrush = CreateSolidBrush(textColour);
}

TextOptions TextStyle::options() const {
  return {.font = font.get(),
          .textBrush = textBrush.get(),
          .stringFormat = stringFormat.get(),
          .effectKind = effectKind,
          .effectColour = effectColour,
          .textColour = textColour,
          .fontSize = fontSize,
          .fontStyle = fontStyle,
          .fontName = fontName};
}

void TextStyle::makeFormat(std::optional<int> givenTrimming) {
  stringFormat = MakeStringFormat(formatFlags);
  Gdiplus::GpStringFormat* format = stringFormat.get();
  if (format == nullptr) return;
  SetAlignments(format, Gdiplus::StringAlignmentCenter, Gdiplus::StringAlignmentCenter);
  // Without a trimming the format keeps its own.
  if (givenTrimming) gdip::GdipSetStringFormatTrimming(format, static_cast<Gdiplus::StringTrimming>(*givenTrimming));
  ApplyAlignment(format, alignment);
}

}  // namespace tvl
