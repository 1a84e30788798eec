#include "ui/controls/progress_bar/progress_strip.h"

#include "ui/runtime/drawing.h"
#include "ui/runtime/element_core.h"
#include "ui/runtime/element_table.h"
#include "ui/runtime/gdiplus_state.h"
#include "ui/runtime/window_tables.h"
#include "ui/runtime/whole_pixels.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace tvl {
namespace {

namespace ev = element_event;
namespace note = window_notification;

constexpr int kHandledEvents[] = {ev::kClosing, ev::kMouseEnter,      ev::kMouseLeave, ev::kLeftDown,
                                  ev::kLeftUp,  ev::kLeftDoubleClick, ev::kRightDown,  ev::kRightUp,
                                  ev::kRightDoubleClick};



}  // namespace

ProgressStrip::~ProgressStrip() {
  if (CurrentGdiplusState() != nullptr) {
    destroy();
    return;
  }
  // At process exit GDI+ is already shut down, so nothing may be disposed or painted.
  fields_.image.release();
}

std::int32_t ProgressStrip::onEvent(std::int32_t elementId, std::int32_t event, std::int32_t, std::int32_t) {
  auto raise = [elementId](int code) {
    RaiseWindowNotification(elementId, code, control_kind::kProgressStrip, 0);
  };
  switch (event) {
    case ev::kClosing:
      destroy();
      break;
    case ev::kMouseEnter:
      fields_.state = progress_strip_state::kHover;
      callStateCallback(elementId, progress_strip_state::kHover);
      break;
    case ev::kMouseLeave:
      fields_.state = progress_strip_state::kNormal;
      callStateCallback(elementId, progress_strip_state::kNormal);
      break;
    case ev::kLeftDown:
      fields_.state = progress_strip_state::kPressed;
      callStateCallback(elementId, progress_strip_state::kPressed);
      raise(note::kLeftDown);
      break;
    case ev::kLeftUp: raise(note::kLeftUp); break;
    case ev::kLeftDoubleClick: raise(note::kLeftDoubleClick); break;
    case ev::kRightDown: raise(note::kRightDown); break;
    case ev::kRightUp: raise(note::kRightUp); break;
    case ev::kRightDoubleClick: raise(note::kRightDoubleClick); break;
    default: break;
  }
  return 0;
}

void ProgressStrip::setImage(ByteView image, const FloatMargins& margins) {
  if (FindElement(fields_.elementId) == 0) return;
  // The old image stays alive until the element has been given the new one.
  DecodedImage previous = std::move(fields_.image);
  fields_.image.reset(ImageFromBytes(image));
  SetImage(fields_.elementId, fields_.image.get(), {.nineSlice = margins, .force = true});
}

int ProgressStrip::create(const ProgressStripCreateArgs& args) {
  if (fields_.elementId != 0) return fields_.elementId;

  fields_.image.reset(ImageFromBytes(args.image));
  Gdiplus::GpImage* image = fields_.image.get();
  fields_.fullWidth = args.fullWidth.value_or(static_cast<float>(ImageWidth(image)));
  fields_.fullHeight = args.fullHeight.value_or(static_cast<float>(ImageHeight(image)));
  fields_.minimum = args.minimum.value_or(0);
  fields_.maximum = std::max(args.maximum.value_or(fields_.minimum), fields_.minimum);
  // A value outside the range is clamped here as in setValue, so creating with a value and setting it later
  // look the same.
  fields_.value = std::clamp(args.value.value_or(fields_.minimum), fields_.minimum, fields_.maximum);

  const int id = CreateElement(args.parent, args.left, args.top, valueWidth(), fields_.fullHeight);
  if (id == 0) {
    fields_ = {};
    return 0;
  }
  fields_.elementId = id;

  const BoundCallable handler = eventCallable();
  for (int code : kHandledEvents) SetHandler(id, code, handler);
  SetImage(id, image, {.nineSlice = args.margins});
  SetVisible(id, args.visible.value_or(1));
  return id;
}

void ProgressStrip::destroy() {
  if (const int id = fields_.elementId; id != 0) {
    SetVisible(id, 0);
    // The record outlives this strip: it must neither paint the image released below nor call back into a
    // strip that was re-created elsewhere or no longer exists.
    SetImage(id, nullptr);
    for (int code : kHandledEvents) SetHandler(id, code, {});
  }
  fields_ = {};
}

void ProgressStrip::setRect(const FloatRect& rect) { SetRect(fields_.elementId, rect); }

FloatRect ProgressStrip::rect() const { return GetRect(fields_.elementId); }

void ProgressStrip::setStateCallback(BoundCallable callback) {
  if (FindElement(fields_.elementId) != 0) fields_.stateCallback = std::move(callback);
}

void ProgressStrip::setValue(int value) {
  fields_.value = std::clamp(value, fields_.minimum, fields_.maximum);
  SetWidth(fields_.elementId, valueWidth());
}

void ProgressStrip::move(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                         std::optional<int> height) {
  if (left) this->left(left);
  if (top) this->top(top);
  if (width) this->width(width);
  if (height) this->height(height);
}

int ProgressStrip::left(std::optional<int> value) {
  return WholeGeometry(fields_.elementId, value, GetLeft, SetLeft);
}
int ProgressStrip::top(std::optional<int> value) { return WholeGeometry(fields_.elementId, value, GetTop, SetTop); }
int ProgressStrip::width(std::optional<int> value) {
  return WholeGeometry(fields_.elementId, value, GetWidth, SetWidth);
}
int ProgressStrip::height(std::optional<int> value) {
  return WholeGeometry(fields_.elementId, value, GetHeight, SetHeight);
}

bool ProgressStrip::visible(std::optional<bool> value) {
  if (value) SetVisible(fields_.elementId, *value ? 1 : 0);
  return IsShown(fields_.elementId);
}

BoundCallable ProgressStrip::eventCallable() { return MakeBoundCallable(this, &ProgressStrip::onEvent); }

void ProgressStrip::setFullSize(std::optional<float> width, std::optional<float> height) {
  if (FindElement(fields_.elementId) == 0) return;
  if (width) fields_.fullWidth = *width;
  if (height) fields_.fullHeight = *height;
  FloatRect rect = GetRect(fields_.elementId);
  rect.width = valueWidth();
  rect.height = fields_.fullHeight;
  SetRect(fields_.elementId, rect);
}

float ProgressStrip::valueWidth() const {
  if (fields_.maximum == fields_.minimum) return fields_.fullWidth;
  // In double, because maximum − minimum can exceed int.
  const double share = (static_cast<double>(fields_.value) - fields_.minimum) /
                       (static_cast<double>(fields_.maximum) - fields_.minimum);
  return static_cast<float>(share * fields_.fullWidth);
}

void ProgressStrip::callStateCallback(std::int32_t elementId, int state) const {
  // A copy, because the callback may destroy this strip and with it the stored callable.
  const BoundCallable callback = fields_.stateCallback;
  if (callback) callback.invoke({elementId, state});
}

}  // namespace tvl
