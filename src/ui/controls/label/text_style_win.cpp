#include "ui/controls/label/text_style.h"

#include "base/codepage.h"
#include "ui/controls/label/label.h"
#include "ui/runtime/drawing.h"
#include "ui/runtime/ui_default_font.h"

namespace tvl {
namespace {

constexpr int kProbeFontSize = 12;

}  // namespace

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
    case label_alignment::kCentred: return SetAlignments(format, kCentre, kCentre);
    case label_alignment::kTopLeft: return SetAlignments(format, kNear, kNear);
    case label_alignment::kBottomRight: return SetAlignments(format, kFar, kFar);
    default: return;
  }
}

}  // namespace tvl
