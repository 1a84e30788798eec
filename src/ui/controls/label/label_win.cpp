#include "ui/controls/label/label.h"

#include "base/codepage.h"
#include "ui/runtime/drawing.h"
#include "ui/runtime/element_core.h"
#include "ui/runtime/element_table.h"
#include "ui/runtime/redraw.h"
#include "ui/runtime/ui_default_font.h"
#include "ui/runtime/window_tables.h"
#include "ui/scene/window_properties.h"
#include "ui/scene/window_property_access.h"
#include "ui/runtime/whole_pixels.h"
#include "ui/controls/label/text_style.h"

#include <climits>
#include <cmath>
#include <tuple>
#include <utility>

namespace tvl {
namespace {

namespace ev = element_event;
namespace note = window_notification;

constexpr int kDefaultFontSize = 12;
constexpr Argb kDefaultTextColour = 0xFF000000;
constexpr Argb kDefaultEffectColour = 0xC8000000;
constexpr int kDefaultRenderingHint = Gdiplus::TextRenderingHintAntiAliasGridFit;
constexpr float kAutoHeight = 30;

constexpr int kHandledEvents[] = {ev::kClosing,   ev::kMouseEnter,      ev::kMouseLeave, ev::kLeftDown,
                                  ev::kLeftUp,    ev::kLeftDoubleClick, ev::kRightDown,  ev::kRightUp,
                                  ev::kRightDoubleClick, ev::kMouseMove};






// Measured in an empty layout rectangle, which GDI+ takes as no limit.
float MeasureTextWidth(int parent, const std::string& text, Gdiplus::GpFont* font,
                       Gdiplus::GpStringFormat* format) {
  auto* graphics = GetWindowPointer<Gdiplus::GpGraphics*>(ElementWindow(parent), window_property::kForegroundGraphics);
  if (graphics == nullptr || font == nullptr) return 0;
  const std::u16string wide = Utf16FromCp936(text);
  const Gdiplus::RectF layout(0, 0, 0, 0);
  Gdiplus::RectF bounds(0, 0, 0, 0);
  INT fitted = 0;
  INT lines = 0;
  if (gdip::GdipMeasureString(graphics, reinterpret_cast<const WCHAR*>(wide.c_str()), static_cast<INT>(wide.size()),
                              font, &layout, format, &bounds, &fitted, &lines) != Gdiplus::Ok) {
    return 0;
  }
  return bounds.Width;
}



// What a text hand-over may change in the record; compared to tell whether the core already repainted.
auto TextLook(const Element& element) {
  return std::make_tuple(element.text, element.font, element.textBrush, element.stringFormat, element.effectKind,
                         element.effectColour, element.textColour, element.fontSize, element.fontStyle,
                         element.fontName);
}

void RepaintIfShown(int id) {
  if (IsShown(id)) Redraw(FindElement(id));
}

}  // namespace

Label::~Label() { destroy(); }

std::int32_t Label::onEvent(std::int32_t elementId, std::int32_t event, std::int32_t first, std::int32_t second) {
  auto raise = [elementId](int code, std::int32_t argument) {
    RaiseWindowNotification(elementId, code, control_kind::kLabel, argument);
  };
  switch (event) {
    case ev::kClosing:
      destroy();
      break;
    case ev::kMouseEnter:
      fields_.state = label_state::kHover;
      callStateCallback(elementId, label_state::kHover, 1, second);
      break;
    case ev::kMouseLeave:
      fields_.state = label_state::kNormal;
      callStateCallback(elementId, label_state::kNormal, 1, second);
      break;
    case ev::kLeftDown:
      fields_.state = label_state::kPressed;
      callStateCallback(elementId, label_state::kPressed, 0, 0);
      raise(note::kLeftDown, first);
      break;
    case ev::kLeftUp:
      // The click counts wherever the press began.
      fields_.state = label_state::kHover;
      callStateCallback(elementId, label_state::kHover, 0, 0);
      callStateCallback(elementId, label_state::kClicked, 0, 0);
      raise(note::kLeftUp, second);
      break;
    case ev::kLeftDoubleClick: raise(note::kLeftDoubleClick, second); break;
    case ev::kRightDown: raise(note::kRightDown, second); break;
    case ev::kRightUp: raise(note::kRightUp, second); break;
    case ev::kRightDoubleClick: raise(note::kRightDoubleClick, second); break;
    case ev::kMouseMove: raise(note::kMouseMove, first); break;
    default: break;
  }
  return 0;
}

int Label::create(const LabelCreateArgs& args) {
  if (fields_.elementId != 0) return fields_.elementId;

  fields_.fontName = UsableFontName(args.fontName);
  fields_.textColour = args.textColour.value_or(kDefaultTextColour);
  fields_.fontSize = args.fontSize.value_or(kDefaultFontSize);
  fields_.fontStyle = args.fontStyle.value_or(0);
  fields_.trimming = args.trimming.value_or(0);
  fields_.formatFlags = args.formatFlags.value_or(0);
  fields_.alignment = args.alignment.value_or(0);
  fields_.effectKind = args.effectKind.value_or(0);
  fields_.textBackground = args.textBackground.value_or(0);
  fields_.effectColour = args.effectColour.value_or(kDefaultEffectColour);
  fields_.renderingHint = args.renderingHint.value_or(kDefaultRenderingHint);
  fields_.mouseTransparent = args.mouseTransparent.value_or(0);
  makeFontAndBrush();

  fields_.stringFormat = MakeStringFormat(fields_.formatFlags);
  if (Gdiplus::GpStringFormat* format = fields_.stringFormat.get()) {
    SetAlignments(format, Gdiplus::StringAlignmentCenter, Gdiplus::StringAlignmentCenter);
    if (args.trimming) gdip::GdipSetStringFormatTrimming(format, static_cast<Gdiplus::StringTrimming>(*args.trimming));
    ApplyAlignment(format, args.alignment);
  }

  // A missing height is 30 whatever the text measures, so only a missing width needs the measurement.
  float width = args.width.value_or(0);
  if (!args.width && !args.text.empty()) {
    width = MeasureTextWidth(args.parent, args.text, fields_.font.get(), fields_.stringFormat.get());
  }
  const float height = args.height.value_or(kAutoHeight);

  const int id = CreateElement(args.parent, args.left, args.top, width, height);
  if (id == 0) {
    fields_ = {};
    return 0;
  }
  fields_.elementId = id;

  const BoundCallable handler = eventCallable();
  for (int code : kHandledEvents) SetHandler(id, code, handler);
  SetText(id, args.text, textOptions());
  if (args.mouseTransparent == 1) SetMouseTransparent(id, 1);
  SetVisible(id, args.visible.value_or(1));
  return id;
}

void Label::destroy() {
  if (const int id = fields_.elementId; id != 0) {
    SetVisible(id, 0);
    // The record outlives this label; it must neither paint with objects released below nor call back into a
    // label that was re-created elsewhere or no longer exists.
    SetText(id, GetText(id), {.font = nullptr, .textBrush = nullptr, .stringFormat = nullptr});
    for (int code : kHandledEvents) SetHandler(id, code, {});
  }
  fields_ = {};
}

int Label::left(std::optional<int> value) { return WholeGeometry(fields_.elementId, value, GetLeft, SetLeft); }
int Label::top(std::optional<int> value) { return WholeGeometry(fields_.elementId, value, GetTop, SetTop); }
int Label::width(std::optional<int> value) { return WholeGeometry(fields_.elementId, value, GetWidth, SetWidth); }
int Label::height(std::optional<int> value) {
  return WholeGeometry(fields_.elementId, value, GetHeight, SetHeight);
}

void Label::move(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                 std::optional<int> height) {
  if (left) this->left(left);
  if (top) this->top(top);
  if (width) this->width(width);
  if (height) this->height(height);
}

void Label::setStateCallback(BoundCallable callback) {
  if (FindElement(fields_.elementId) != 0) fields_.stateCallback = std::move(callback);
}

void Label::setAlignment(std::optional<int> horizontal, std::optional<int> vertical) {
  SetElementAlignment(fields_.elementId, fields_.stringFormat, fields_.formatFlags, horizontal, vertical);
}

void Label::restyle(const LabelRestyleArgs& args) {
  const int id = fields_.elementId;
  if (FindElement(id) == 0) return;
  if (args.fontName) fields_.fontName = UsableFontName(args.fontName);
  if (args.textColour) fields_.textColour = *args.textColour;
  if (args.fontSize) fields_.fontSize = *args.fontSize;
  if (args.fontStyle) fields_.fontStyle = *args.fontStyle;
  if (args.effectKind) fields_.effectKind = *args.effectKind;
  if (args.effectColour) fields_.effectColour = *args.effectColour;
  if (args.renderingHint) fields_.renderingHint = *args.renderingHint;
  if (args.textBackground) fields_.textBackground = *args.textBackground;

  // The old font and brush stay alive until the element has been given the new ones.
  GdipFont oldFont = std::move(fields_.font);
  GdipBrush oldBrush = std::move(fields_.textBrush);
  makeFontAndBrush();
  SetText(id, args.text ? *args.text : GetText(id), textOptions());
}

void Label::setText(std::string_view text, Repaint repaint) {
  const int id = fields_.elementId;
  const Element* record = FindElementRecord(id);
  if (record == nullptr) return;
  const auto before = TextLook(*record);
  TextOptions options = textOptions();
  options.renderingHint.reset();
  options.textBackground.reset();
  SetText(id, text, options);
  if (repaint != Repaint::Now) return;
  // A change has been repainted by the core already.
  record = FindElementRecord(id);
  if (record != nullptr && TextLook(*record) == before) RepaintIfShown(id);
}

std::string Label::text() const { return GetText(fields_.elementId); }

bool Label::visible(std::optional<bool> value) {
  if (value) SetVisible(fields_.elementId, *value ? 1 : 0);
  return IsShown(fields_.elementId);
}

BoundCallable Label::eventCallable() { return MakeBoundCallable(this, &Label::onEvent); }

void Label::callStateCallback(std::int32_t elementId, int state, std::int32_t a, std::int32_t b) const {
  // A copy, because the callback may destroy this label and with it the stored callable.
  const BoundCallable callback = fields_.stateCallback;
  if (callback) callback.invoke({elementId, state, a, b});
}

TextOptions Label::textOptions() const {
  return {.font = fields_.font.get(),
          .textBrush = fields_.textBrush.get(),
          .stringFormat = fields_.stringFormat.get(),
          .effectKind = fields_.effectKind,
          .effectColour = fields_.effectColour,
          .textColour = fields_.textColour,
          .fontSize = fields_.fontSize,
          .fontStyle = fields_.fontStyle,
          .fontName = fields_.fontName,
          .renderingHint = fields_.renderingHint,
          .textBackground = fields_.textBackground};
}

void Label::makeFontAndBrush() {
  fields_.font = MakeFont(fields_.fontName, fields_.fontSize, fields_.fontStyle);
  fields_.textBrush = CreateSolidBrush(fields_.textColour);
}

}  // namespace tvl
