#include "ui/controls/progress_bar/progress_strip.h"

#include "ui/runtime/drawing.h"
#include "ui/runtime/element_core.h"
#include "ui/runtime/element_table.h"
#include "ui/runtime/window_tables.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace tvl {
namespace {

namespace ev = element_event;

}  // namespace

ProgressStrip::ProgressStrip() : Control(control_events::kButtons) {}

ProgressStrip::~ProgressStrip() { DestroyOrForget(*this, fields_.image); }

std::int32_t ProgressStrip::onEvent(std::int32_t elementId, std::int32_t event, std::int32_t, std::int32_t) {
  if (event == ev::kClosing) {
    destroy();
    return 0;
  }
  switch (fields_.press.follow(event)) {
    case MouseStep::Enter: callStateCallback(elementId, control_state::kHover); break;
    case MouseStep::Leave: callStateCallback(elementId, control_state::kNormal); break;
    case MouseStep::Press: callStateCallback(elementId, control_state::kPressed); break;
    default: break;
  }
  // A strip's notifications carry no argument.
  RaiseMouseNotification(elementId, event, control_kind::kProgressStrip, 0, 0);
  return 0;
}

void ProgressStrip::setImage(ByteView image, const FloatMargins& margins) {
  if (!hasElement()) return;
  // The old image stays alive until the element has been given the new one.
  ReleasableImage previous = std::move(fields_.image);
  fields_.image.reset(ImageFromBytes(image));
  SetImage(elementId(), fields_.image.get(), {.nineSlice = margins, .force = true});
}

int ProgressStrip::create(const ProgressStripCreateArgs& args) {
  if (elementId() != 0) return elementId();

  fields_.image.reset(ImageFromBytes(args.image));
  Gdiplus::GpImage* image = fields_.image.get();
  fields_.fullWidth = args.placement.width.value_or(static_cast<float>(ImageWidth(image)));
  fields_.fullHeight = args.placement.height.value_or(static_cast<float>(ImageHeight(image)));
  fields_.minimum = args.minimum.value_or(0);
  fields_.maximum = std::max(args.maximum.value_or(fields_.minimum), fields_.minimum);
  // A value outside the range is clamped here as in setValue, so creating with a value and setting it later
  // look the same.
  fields_.value = std::clamp(args.value.value_or(fields_.minimum), fields_.minimum, fields_.maximum);

  const int id = createElement(args.placement, valueWidth(), fields_.fullHeight, eventCallable());
  if (id == 0) {
    fields_ = {};
    return 0;
  }
  SetImage(id, image, {.nineSlice = args.margins});
  SetVisible(id, args.visible.value_or(1));
  return id;
}

void ProgressStrip::destroy() {
  releaseElement(Owned::Image);
  fields_ = {};
}

void ProgressStrip::setRect(const FloatRect& rect) { SetRect(elementId(), rect); }

FloatRect ProgressStrip::rect() const { return GetRect(elementId()); }

void ProgressStrip::setStateCallback(BoundCallable callback) {
  if (hasElement()) fields_.stateCallback = std::move(callback);
}

void ProgressStrip::setValue(int value) {
  fields_.value = std::clamp(value, fields_.minimum, fields_.maximum);
  SetWidth(elementId(), valueWidth());
}

BoundCallable ProgressStrip::eventCallable() { return MakeBoundCallable(this, &ProgressStrip::onEvent); }

void ProgressStrip::setFullSize(std::optional<float> width, std::optional<float> height) {
  if (!hasElement()) return;
  if (width) fields_.fullWidth = *width;
  if (height) fields_.fullHeight = *height;
  FloatRect rect = GetRect(elementId());
  rect.width = valueWidth();
  rect.height = fields_.fullHeight;
  SetRect(elementId(), rect);
}

int ProgressStrip::percent() const {
  const long long range = static_cast<long long>(fields_.maximum) - fields_.minimum;
  if (range <= 0) return 100;
  return static_cast<int>((static_cast<long long>(fields_.value) - fields_.minimum) * 100 / range);
}

float ProgressStrip::valueWidth() const {
  if (fields_.maximum == fields_.minimum) return fields_.fullWidth;
  // In double, because maximum − minimum can exceed int.
  const double share = (static_cast<double>(fields_.value) - fields_.minimum) /
                       (static_cast<double>(fields_.maximum) - fields_.minimum);
  return static_cast<float>(share * fields_.fullWidth);
}

void ProgressStrip::callStateCallback(std::int32_t elementId, int state) const {
  fields_.stateCallback.invoke({elementId, state});
}

}  // namespace tvl
