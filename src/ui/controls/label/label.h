#pragma once
// Label: one text in a rectangle of a scene. It owns the font, text brush and string format its element paints
// with, and turns the mouse events of the element into a hover/pressed state, state callback calls and window
// notifications (control kind 1).

#include "ui/controls/control.h"
#include "ui/controls/label/text_style.h"
#include "ui/runtime/bound_callable.h"
#include "ui/runtime/element_core.h"
#include "ui/runtime/element.h"
#include "ui/runtime/gdiplus_owners.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tvl {

// Values of the alignment argument of Label::create: horizontal and vertical placement of the text.
namespace label_alignment {
// 0 to 2 place the text horizontally and centre it vertically; 3 to 5 set both ways at once.
inline constexpr int kLeft = 0;         // near (also what an absent alignment gives)
inline constexpr int kCentre = 1;       // centre
inline constexpr int kRight = 2;        // far
inline constexpr int kCentreBoth = 3;   // centre both ways, which paints as kCentre does
inline constexpr int kTopLeft = 4;      // near both ways
inline constexpr int kBottomRight = 5;  // far both ways
}  // namespace label_alignment

// The arguments of Label::create in their order; absent ones take the defaults noted.
struct LabelCreateArgs {
  // Absent width: the measured width of the text, 0 for an empty text. Absent height: 30, whatever the font.
  SelfSizingPlacement placement = {};
  std::string text;
  std::optional<std::string> fontName = std::nullopt;  // the UI default font name, also when no font can be made
  std::optional<Argb> textColour = std::nullopt;       // opaque black
  std::optional<int> fontSize = std::nullopt;          // 12
  std::optional<int> fontStyle = std::nullopt;
  std::optional<int> trimming = std::nullopt;  // the string format keeps its own when absent
  std::optional<int> formatFlags = std::nullopt;
  std::optional<int> alignment = std::nullopt;  // label_alignment
  std::optional<int> effectKind = std::nullopt;  // 1: glow text
  std::optional<Argb> effectColour = std::nullopt;  // 0xC8000000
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
    int state = control_state::kNormal;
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
