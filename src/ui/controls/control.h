#pragma once
// What every control shares: the element it shows itself through, the element events it takes, the owner's tag
// and the element's geometry in whole pixels; with press_state.h, how a control follows the mouse. A control says
// only what differs: its state, its images or text, and its event handler.

#include "ui/controls/press_state.h"
#include "ui/runtime/bound_callable.h"
#include "ui/runtime/element_core.h"

#include <cstdint>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>

namespace tvl {

// The element events a control binds to its handler, each control taking one set: closing, entering and leaving,
// the buttons' presses, releases and double clicks (kButtons); the same and the mouse moves (kMouse); those and
// moved and wheel, which a button takes only so that they stop at it (kMouseAndStops).
namespace control_events {
namespace ev = element_event;
inline constexpr int kButtons[] = {ev::kClosing,  ev::kMouseEnter,      ev::kMouseLeave, ev::kLeftDown,
                                   ev::kLeftUp,   ev::kLeftDoubleClick, ev::kRightDown,  ev::kRightUp,
                                   ev::kRightDoubleClick};
inline constexpr int kMouse[] = {ev::kClosing,          ev::kMouseEnter,      ev::kMouseLeave, ev::kLeftDown,
                                 ev::kLeftUp,           ev::kLeftDoubleClick, ev::kRightDown,  ev::kRightUp,
                                 ev::kRightDoubleClick, ev::kMouseMove};
inline constexpr int kMouseAndStops[] = {ev::kClosing,          ev::kMouseEnter,      ev::kMouseLeave, ev::kLeftDown,
                                         ev::kLeftUp,           ev::kLeftDoubleClick, ev::kRightDown,  ev::kRightUp,
                                         ev::kRightDoubleClick, ev::kMoved,           ev::kMouseMove,  ev::kWheel};
}  // namespace control_events

// Where create puts a control: its parent (the scene's window element or a container element) and its
// rectangle. Extent is float for controls given their size, std::optional<float> for those that can take
// their own (an image's or a text's) when a value is absent.
template <typename Extent>
struct Placement {
  int parent = 0;
  float left = 0;
  float top = 0;
  Extent width = {};
  Extent height = {};
};
using ControlPlacement = Placement<float>;
using SelfSizingPlacement = Placement<std::optional<float>>;

// The placement with its size, for a control that could also size itself.
inline SelfSizingPlacement FullySized(const ControlPlacement& at) {
  return {at.parent, at.left, at.top, at.width, at.height};
}

// The tag a control's owner keeps on it: a number and a text the control itself never reads.
class ControlTag {
 public:
  void setTag(int tag) { tag_ = tag; }
  int tag() const { return tag_; }
  void setTagText(std::string_view text) { tagText_ = std::string(text); }
  const std::string& tagText() const { return tagText_; }

 protected:
  void clearTag() {
    tag_ = 0;
    tagText_.clear();
  }

 private:
  int tag_ = 0;
  std::string tagText_;
};

// Sets the geometry values given through the control's own accessors, left, top, width, then height.
template <typename AnyControl>
void MoveThroughAccessors(AnyControl& control, std::optional<int> left, std::optional<int> top,
                          std::optional<int> width, std::optional<int> height) {
  if (left) control.left(left);
  if (top) control.top(top);
  if (width) control.width(width);
  if (height) control.height(height);
}

// False once GDI+ has shut down at process exit.
bool GdiplusRunning();

// The destructor of a control that may be a process-wide object: while GDI+ runs it destroys the control. At
// process exit, after GDI+ has shut down, nothing may be disposed, so each owner given (or each in a range of
// owners) only lets go of its object; the loaded-image list drops its entries by itself.
template <typename AnyControl, typename... Owners>
void DestroyOrForget(AnyControl& control, Owners&... owners) {
  if (GdiplusRunning()) {
    control.destroy();
    return;
  }
  auto forget = [](auto& owner) {
    if constexpr (std::ranges::range<decltype(owner)>) {
      for (auto& each : owner) static_cast<void>(each.release());
    } else {
      static_cast<void>(owner.release());
    }
  };
  (forget(owners), ...);
}

// The window notification a mouse event of an element raises: 34 to 39 raise 2 to 7, 31 raises 8; 0 for any
// other event.
int MouseNotificationCode(int event);
// Raises that notification for the element with the control kind. It carries the argument the controls pass on:
// the event's first (the packed local point) for a left press and a move, its second otherwise. Other events raise
// nothing. The id is the event's: a callback called before may have destroyed the control.
void RaiseMouseNotification(int elementId, int event, int controlKind, std::int32_t first, std::int32_t second);

class Control : public ControlTag {
 public:
  // The element's handlers are bound to the control, so a control is neither copied nor moved.
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  int elementId() const { return elementId_; }

  // Whole pixels, truncated toward zero. A value is set only when it differs from the truncated current one.
  int left(std::optional<int> value = std::nullopt);
  int top(std::optional<int> value = std::nullopt);
  int width(std::optional<int> value = std::nullopt);
  int height(std::optional<int> value = std::nullopt);
  // Sets the values given, each as its own accessor does. Does nothing before create.
  void move(std::optional<int> left = std::nullopt, std::optional<int> top = std::nullopt,
            std::optional<int> width = std::nullopt, std::optional<int> height = std::nullopt);

 protected:
  // handledEvents: the element events bound to the control's handler, a static table of the control's own.
  // geometryWithoutElement: what the geometry accessors answer while there is no element; absent, they answer
  // what the core answers for a missing element.
  explicit Control(std::span<const int> handledEvents, std::optional<int> geometryWithoutElement = std::nullopt)
      : handledEvents_(handledEvents), geometryWithoutElement_(geometryWithoutElement) {}
  ~Control() = default;

  // Creates the element and binds the handler to the handled events. Returns the id; 0, and nothing kept, when
  // the parent does not exist.
  int createElement(int parent, float left, float top, float width, float height, const BoundCallable& handler);
  // The same at the placement's parent and position, with the size given.
  template <typename Extent>
  int createElement(const Placement<Extent>& at, float width, float height, const BoundCallable& handler) {
    return createElement(at.parent, at.left, at.top, width, height, handler);
  }
  int createElement(const ControlPlacement& at, const BoundCallable& handler) {
    return createElement(at, at.width, at.height, handler);
  }
  // What the element paints with that the control owns and releases.
  enum class Owned { Nothing, Image, Text, ImageAndText };
  // Hides the element, takes from it what the control owns and unbinds it from the control, then forgets it
  // and the tag. The record outlives the control, so it must neither paint with what is released afterwards nor
  // call back into a control that was re-created elsewhere or no longer exists.
  void releaseElement(Owned owned);
  // Get: the element and all its ancestors are visible; set: hides or shows the element itself.
  bool elementShown(std::optional<bool> value);
  // Get: as elementShown, 0 without an element. Set (any value other than 0 shows): only when it differs from
  // what the element shows now; answers the value set.
  int elementShownOnce(std::optional<int> value);
  // Whether the element still exists in the table.
  bool hasElement() const;

 private:
  int geometry(std::optional<int> value, float (*get)(int), void (*set)(int, float));

  std::span<const int> handledEvents_;
  std::optional<int> geometryWithoutElement_;
  int elementId_ = 0;
};

}  // namespace tvl
