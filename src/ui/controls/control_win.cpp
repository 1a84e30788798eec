#include "ui/controls/control.h"

#include "ui/runtime/element_core.h"
#include "ui/runtime/element_table.h"
#include "ui/runtime/gdiplus_state.h"
#include "ui/runtime/window_tables.h"
#include "ui/runtime/whole_pixels.h"

namespace tvl {

bool GdiplusRunning() { return CurrentGdiplusState() != nullptr; }

int MouseNotificationCode(int event) {
  namespace ev = element_event;
  namespace note = window_notification;
  switch (event) {
    case ev::kLeftDown: return note::kLeftDown;
    case ev::kLeftUp: return note::kLeftUp;
    case ev::kLeftDoubleClick: return note::kLeftDoubleClick;
    case ev::kRightDown: return note::kRightDown;
    case ev::kRightUp: return note::kRightUp;
    case ev::kRightDoubleClick: return note::kRightDoubleClick;
    case ev::kMouseMove: return note::kMouseMove;
    default: return 0;
  }
}

void RaiseMouseNotification(int elementId, int event, int controlKind, std::int32_t first, std::int32_t second) {
  const int code = MouseNotificationCode(event);
  if (code == 0) return;
  const bool carriesFirst = code == window_notification::kLeftDown || code == window_notification::kMouseMove;
  RaiseWindowNotification(elementId, code, controlKind, carriesFirst ? first : second);
}

int Control::left(std::optional<int> value) { return geometry(value, GetLeft, SetLeft); }
int Control::top(std::optional<int> value) { return geometry(value, GetTop, SetTop); }
int Control::width(std::optional<int> value) { return geometry(value, GetWidth, SetWidth); }
int Control::height(std::optional<int> value) { return geometry(value, GetHeight, SetHeight); }

void Control::move(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                   std::optional<int> height) {
  if (elementId_ != 0) MoveThroughAccessors(*this, left, top, width, height);
}

int Control::createElement(int parent, float left, float top, float width, float height,
                           const BoundCallable& handler) {
  const int id = CreateElement(parent, left, top, width, height);
  if (id == 0) return 0;
  elementId_ = id;
  for (int code : handledEvents_) SetHandler(id, code, handler);
  return id;
}

void Control::releaseElement(Owned owned) {
  if (const int id = elementId_; id != 0) {
    SetVisible(id, 0);
    if (owned == Owned::Image || owned == Owned::ImageAndText) SetImage(id, nullptr);
    if (owned == Owned::Text || owned == Owned::ImageAndText) {
      SetText(id, GetText(id), {.font = nullptr, .textBrush = nullptr, .stringFormat = nullptr});
    }
    for (int code : handledEvents_) SetHandler(id, code, {});
  }
  elementId_ = 0;
  clearTag();
}

bool Control::elementShown(std::optional<bool> value) {
  if (value) SetVisible(elementId_, *value ? 1 : 0);
  return IsShown(elementId_);
}

int Control::elementShownOnce(std::optional<int> value) {
  if (!hasElement()) return 0;
  if (!value) return IsShown(elementId_) ? 1 : 0;
  const int wanted = *value != 0 ? 1 : 0;
  if (wanted != (IsShown(elementId_) ? 1 : 0)) SetVisible(elementId_, wanted);
  return wanted;
}

bool Control::hasElement() const { return elementId_ != 0 && FindElement(elementId_) != 0; }

int Control::geometry(std::optional<int> value, float (*get)(int), void (*set)(int, float)) {
  if (geometryWithoutElement_ && !hasElement()) return *geometryWithoutElement_;
  return WholeGeometry(elementId_, value, get, set);
}

}  // namespace tvl
