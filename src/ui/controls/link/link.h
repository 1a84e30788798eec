#pragma once
// Link: a hyperlink text. It is a Label whose colour and underline follow the mouse, which remembers a click as
// visited, can slide five pixels to the right while the mouse is over it, calls a click callback and, unless told
// not to, opens its web address. It has no element of its own: hit testing, painting and window notifications
// (control kind 1) are its Label's.

#include "ui/controls/control.h"
#include "ui/controls/label/label.h"
#include "ui/runtime/bound_callable.h"
#include "ui/runtime/element.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tvl {

// The default colours, given as Windows colour values (red in the low byte) and made opaque.
namespace link_colour {
inline constexpr Argb kNormal = ArgbFromColourValue(0);
inline constexpr Argb kHover = ArgbFromColourValue(0xC06000);
inline constexpr Argb kVisited = ArgbFromColourValue(0x80);
inline constexpr Argb kPressed = ArgbFromColourValue(0xFF0000);
}  // namespace link_colour

// What Link::create takes for text fields its arguments leave absent; the Label's defaults fill the rest.
inline const TextStyleArgs kLinkTextDefaults = {
    .textColour = link_colour::kNormal, .trimming = Gdiplus::StringTrimmingNone, .effectColour = 0x38000000};

// The arguments of Link::create in their order; absent ones take the defaults noted. Colours are ARGB.
struct LinkCreateArgs {
  ControlPlacement placement = {};
  std::string text = {};
  std::string url = {};  // opened on a click when it is a web address (see IsWebAddress)
  std::optional<Argb> hoverColour = std::nullopt;    // link_colour::kHover
  std::optional<Argb> visitedColour = std::nullopt;  // link_colour::kVisited
  std::optional<Argb> pressedColour = std::nullopt;  // link_colour::kPressed
  // Absent fields: kLinkTextDefaults. The text colour is the link's normal colour, the one it has at rest.
  TextStyleArgs textStyle = {};
  int slide = 0;  // 1: the text slides five pixels right while the mouse is over it
  std::optional<int> renderingHint = std::nullopt;  // 3
  std::optional<int> visible = std::nullopt;        // 1
  Argb textBackground = 0;
};

class Link : public ControlTag {
 public:
  Link();
  // The label's state callback is bound to this object, so a link is neither copied nor moved.
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // The label's state callback. A slide runs inside it and lets the window handle messages meanwhile, so the
  // link must not be deleted from a handler while it slides.
  std::int32_t onLabelState(std::int32_t elementId, std::int32_t state);
  // 1: a click opens nothing.
  void setNoOpen(int value) { fields_.noOpen = value; }
  // Returns the label's element id; 0 when the parent does not exist. A created link returns its id unchanged.
  int create(const LinkCreateArgs& args);
  // Called with no arguments on every click, before the address is opened.
  void setClickCallback(BoundCallable callback) { fields_.clickCallback = std::move(callback); }

  int left(std::optional<int> value = std::nullopt) { return label_.left(value); }
  int top(std::optional<int> value = std::nullopt) { return label_.top(value); }
  int width(std::optional<int> value = std::nullopt) { return label_.width(value); }
  int height(std::optional<int> value = std::nullopt) { return label_.height(value); }
  void move(std::optional<int> left = std::nullopt, std::optional<int> top = std::nullopt,
            std::optional<int> width = std::nullopt, std::optional<int> height = std::nullopt) {
    label_.move(left, top, width, height);
  }
  int elementId() const { return label_.elementId(); }
  // Destroys the label and resets every field: texts empty, flags 0, no click callback.
  void destroy();
  // Each colour given replaces the stored one; an absent pressed colour goes back to the default. The look of
  // the last state is applied again.
  void setColours(std::optional<Argb> normal = std::nullopt, std::optional<Argb> hover = std::nullopt,
                  std::optional<Argb> visited = std::nullopt, std::optional<Argb> pressed = std::nullopt);
  void setUrl(std::string_view url) { fields_.url = std::string(url); }
  const std::string& url() const { return fields_.url; }

  bool visible(std::optional<bool> value = std::nullopt) { return label_.visible(value); }

 private:
  enum class SlidePosition { None = 0, Shifted = 1, AtRest = 2 };

  // The fields in the order the link keeps them; destroy puts back a fresh set.
  struct Fields {
    Argb normalColour = 0;
    Argb hoverColour = 0;
    Argb visitedColour = 0;
    Argb pressedColour = 0;
    Argb currentColour = 0;
    int visited = 0;
    std::string url;
    BoundCallable clickCallback;
    int slide = 0;
    SlidePosition slidePosition = SlidePosition::None;
    int lastState = control_state::kNormal;
    int noOpen = 0;
    // Where the mouse wants the text: shifted while over it. A slide under way follows it when its steps end.
    bool wantShifted = false;
    bool sliding = false;
  };

  void applyLook(Argb colour, int fontStyle);
  void slideToWantedPosition();
  void click();

  BoundCallable stateCallable_;
  Label label_;
  Fields fields_;
};

}  // namespace tvl
