#include "ui/controls/label/label.h"

#include "base/codepage.h"
#include "ui/runtime/drawing.h"
#include "ui/runtime/element_core.h"
#include "ui/runtime/element_table.h"
#include "ui/runtime/redraw.h"
#include "ui/runtime/ui_default_font.h"
#include "ui/runtime/window_tables.h"
#include "ui/window/window_properties.h"
#include "ui/window/window_property_access.h"
#include "ui/controls/label/text_style.h"

#include <cmath>
#include <tuple>
#include <utility>

namespace tvl {
namespace {

namespace ev = element_event;

constexpr int kDefaultRenderingHint = Gdiplus::TextRenderingHintAntiAliasGridFit;
constexpr float kAutoHeight = 30;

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
auto ElementTextLook(const Element& element) {
  return std::make_tuple(element.text, element.font, element.textBrush, element.stringFormat, element.effectKind,
                         element.effectColour, element.textColour, element.fontSize, element.fontStyle,
                         element.fontName);
}

void RepaintIfShown(int id) {
  if (IsShown(id)) Redraw(FindElement(id));
}

}  // namespace

Label::Label() : Control(control_events::kMouse) {}

Label::~Label() { destroy(); }

std::int32_t Label::onEvent(std::int32_t elementId, std::int32_t event, std::int32_t first, std::int32_t second) {
  if (event == ev::kClosing) {
    destroy();
    return 0;
  }
  switch (fields_.press.follow(event)) {
    case MouseStep::Enter: callStateCallback(elementId, control_state::kHover, 1, second); break;
    case MouseStep::Leave: callStateCallback(elementId, control_state::kNormal, 1, second); break;
    case MouseStep::Press: callStateCallback(elementId, control_state::kPressed, 0, 0); break;
    case MouseStep::Release:
      // A label tells of the hover the mouse is back to, then of the click.
      callStateCallback(elementId, control_state::kHover, 0, 0);
      callStateCallback(elementId, control_state::kClicked, 0, 0);
      break;
    default: break;
  }
  RaiseMouseNotification(elementId, event, control_kind::kLabel, first, second);
  return 0;
}

int Label::create(const LabelCreateArgs& args) {
  if (elementId() != 0) return elementId();

  fields_.style.create(args.textStyle.withDefaults(kLabelTextDefaults));
  fields_.textBackground = args.textBackground.value_or(0);
  fields_.renderingHint = args.renderingHint.value_or(kDefaultRenderingHint);
  fields_.mouseTransparent = args.mouseTransparent.value_or(0);

  // A missing height is 30 whatever the text measures, so only a missing width needs the measurement.
  float width = args.placement.width.value_or(0);
  if (!args.placement.width && !args.text.empty()) {
    width = MeasureTextWidth(args.placement.parent, args.text, fields_.style.font.get(),
                             fields_.style.stringFormat.get());
  }
  const float height = args.placement.height.value_or(kAutoHeight);

  const int id = createElement(args.placement, width, height, eventCallable());
  if (id == 0) {
    fields_ = {};
    return 0;
  }
  SetText(id, args.text, textOptions());
  if (args.mouseTransparent == 1) SetMouseTransparent(id, 1);
  SetVisible(id, args.visible.value_or(1));
  return id;
}

void Label::destroy() {
  releaseElement(Owned::Text);
  fields_ = {};
}

void Label::setStateCallback(BoundCallable callback) {
  if (hasElement()) fields_.stateCallback = std::move(callback);
}

void Label::setAlignment(std::optional<int> horizontal, std::optional<int> vertical) {
  SetElementAlignment(elementId(), fields_.style.stringFormat, fields_.style.formatFlags, horizontal, vertical);
}

void Label::restyle(const TextRestyleArgs& args) {
  const int id = elementId();
  if (!hasElement()) return;
  if (args.renderingHint) fields_.renderingHint = *args.renderingHint;
  if (args.textBackground) fields_.textBackground = *args.textBackground;
  const auto oldFontAndBrush = fields_.style.restyle(args);
  SetText(id, args.text ? *args.text : GetText(id), textOptions());
}

void Label::setText(std::string_view text, Repaint repaint) {
  const int id = elementId();
  const Element* record = FindElementRecord(id);
  if (record == nullptr) return;
  const auto before = ElementTextLook(*record);
  TextOptions options = textOptions();
  options.renderingHint.reset();
  options.textBackground.reset();
  SetText(id, text, options);
  if (repaint != Repaint::Now) return;
  // A change has been repainted by the core already.
  record = FindElementRecord(id);
  if (record != nullptr && ElementTextLook(*record) == before) RepaintIfShown(id);
}

std::string Label::text() const { return GetText(elementId()); }

BoundCallable Label::eventCallable() { return MakeBoundCallable(this, &Label::onEvent); }

void Label::callStateCallback(std::int32_t elementId, int state, std::int32_t a, std::int32_t b) const {
  fields_.stateCallback.invoke({elementId, state, a, b});
}

TextOptions Label::textOptions() const {
  TextOptions options = fields_.style.options();
  options.renderingHint = fields_.renderingHint;
  options.textBackground = fields_.textBackground;
  return options;
}

}  // namespace tvl
