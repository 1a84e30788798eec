#pragma once
// Label: one text in a rectangle of a scene. It owns the font, text brush and string format its element paints
// with, and turns the mouse events of the element into a hover/pressed state, state callback calls and window
// notifications (control kind 1).

#include "ui/controls/control.h"
#include "ui/controls/label/text_style.h"
#include "ui/controls/press_state.h"
#include "ui/runtime/bound_callable.h"
#include "ui/runtime/element_core.h"
#include "ui/runtime/element.h"
#include "ui/runtime/gdiplus_owners.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tvl {

// What Label::create takes for text fields its arguments leave absent; an absent alignment is kLeft, and an absent
// trimming leaves the string format its own.
inline const TextStyleArgs kLabelTextDefaults = {.textColour = 0xFF000000, .fontSize = 12, .effectColour = 0xC8000000};

// The arguments of Label::create in their order; absent ones take the defaults noted.
struct LabelCreateArgs {
  // Absent width: the measured width of the text, 0 for an empty text. Absent height: 30, whatever the font.
  SelfSizingPlacement placement = {};
  std::string text = {};
  TextStyleArgs textStyle = {};  // absent fields: kLabelTextDefaults
  std::optional<int> renderingHint = std::nullopt;  // 3, anti-alias with grid fit
  std::optional<int> mouseTransparent = std::nullopt;
  std::optional<Argb> textBackground = std::nullopt;
  std::optional<int> visible = std::nullopt;  // 1
};

class Label : public Control {
 public:
  enum class Repaint { Later, Now };

  Label();
  // Destroys the element's label side, so no paint or event reaches a label that is gone.
  ~Label();

  // The element handler: state, state callback and window notification for events 2 and 31 to 39.
  std::int32_t onEvent(std::int32_t elementId, std::int32_t event, std::int32_t first, std::int32_t second);
  // Returns the element id; 0 when the parent does not exist. A created label returns its id unchanged.
  int create(const LabelCreateArgs& args);
  // Hides the element, detaches it from this label and releases font, brush and format; create may follow.
  void destroy();

  // Called as (element id, state, a, b); see control_state. Kept only while the element exists.
  void setStateCallback(BoundCallable callback);
  // Horizontal and vertical: 0 near, 1 centre, 2 far. The value not given keeps what the format has.
  void setAlignment(std::optional<int> horizontal = std::nullopt, std::optional<int> vertical = std::nullopt);
  // Makes a new font and brush from the stored values and hands everything to the element.
  void restyle(const TextRestyleArgs& args);
  Argb textColour() const { return fields_.style.textColour; }
  // Keeps the rendering hint and text background; Repaint::Now repaints even when nothing changed.
  void setText(std::string_view text, Repaint repaint);
  // Empty when there is no element.
  std::string text() const;
  // Get: the element and all its ancestors are visible.
  bool visible(std::optional<bool> value = std::nullopt) { return elementShown(value); }

  BoundCallable eventCallable();

 private:
  // The fields in the order the label keeps them; destroy puts back a fresh set.
  struct Fields {
    TextStyle style;
    PressState press;
    BoundCallable stateCallback;
    int mouseTransparent = 0;
    Argb textBackground = 0;
    int renderingHint = 0;
  };

  void callStateCallback(std::int32_t elementId, int state, std::int32_t a, std::int32_t b) const;
  // Everything the label hands to its element along with the text.
  TextOptions textOptions() const;

  Fields fields_;
};

}  // namespace tvl
