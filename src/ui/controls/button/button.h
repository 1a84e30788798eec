#pragma once
// Button: a push button whose element shows one state image at a time (normal, mouse over, pressed, disabled),
// stretched by nine-slice margins, with a caption drawn over it. It owns its images, font, text brush and string
// format, and turns the mouse events of its element into its look, state callback calls and window
// notifications (control kind 2).

#include "base/bytes.h"
#include "ui/controls/control.h"
#include "ui/controls/label/text_style.h"
#include "ui/controls/press_state.h"
#include "ui/controls/releasable_image.h"
#include "ui/runtime/bound_callable.h"
#include "ui/runtime/element.h"
#include "ui/runtime/element_core.h"
#include "ui/runtime/gdiplus_owners.h"
#include "ui/runtime/image_bytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tvl {

// Where a button's state images come from.
namespace button_style {
inline constexpr int kDefault = 0;       // the skin's three button images
inline constexpr int kDefaultAlike = 1;  // the same images as kDefault
inline constexpr int kStrip2 = 2;   // the skin strips of further looks, cut into state frames
inline constexpr int kStrip3 = 3;
inline constexpr int kStrip4 = 4;
inline constexpr int kCustom = 5;  // the images given to create
}  // namespace button_style

// What Button::create takes for text fields its arguments leave absent: a Label's, but the caption sits in the
// middle.
inline const TextStyleArgs kButtonTextDefaults = {
    .textColour = 0xFF000000, .fontSize = 12, .alignment = label_alignment::kCentreBoth, .effectColour = 0xC8000000};

// The arguments of Button::create in their order; absent ones take the defaults noted. The images are encoded
// image bytes and, like the margins, are used by button_style::kCustom only.
struct ButtonCreateArgs {
  ControlPlacement placement = {};
  int style = button_style::kDefault;
  std::optional<ByteView> normalImage = std::nullopt;
  std::optional<ByteView> hoverImage = std::nullopt;
  std::optional<ByteView> pressedImage = std::nullopt;
  std::optional<ByteView> disabledImage = std::nullopt;
  std::optional<FloatMargins> margins = std::nullopt;  // none
  std::string text = {};
  TextStyleArgs textStyle = {};  // absent fields: kButtonTextDefaults
  std::optional<int> visible = std::nullopt;  // 1
};

class Button : public Control {
 public:
  Button();
  // Destroys the button while GDI+ runs; at process exit, after GDI+ has shut down, it only forgets.
  ~Button();

  // The element handler: 2 destroys the button; while it is enabled the mouse events change its look and call
  // out.
  std::int32_t onEvent(std::int32_t elementId, std::int32_t event, std::int32_t first, std::int32_t second);
  // Returns the element id; 0 when the parent does not exist. A created button returns its id unchanged.
  int create(const ButtonCreateArgs& args);
  // Hides the element, detaches it from this button and releases images, font, brush and format; create may
  // follow.
  void destroy();

  void setRect(const FloatRect& rect);
  FloatRect rect() const;
  // 0 when there is no element.
  int state() const;
  // Called as (element id, state, 2, argument); see control_state. Kept only while the element exists.
  void setStateCallback(BoundCallable callback);
  // Horizontal and vertical: 0 near, 1 centre, 2 far. The value not given keeps what the format has.
  void setAlignment(std::optional<int> horizontal = std::nullopt, std::optional<int> vertical = std::nullopt);

  // Get: the element and all its ancestors are visible.
  bool visible(std::optional<bool> value = std::nullopt) { return elementShown(value); }

  // Any value other than 0 disables. Disabling shows the disabled image (the normal one when there is none) and
  // greys the text; enabling shows the normal image and brings the text colour back. Needs the element.
  int disabled(std::optional<int> value = std::nullopt);
  // Empty when there is no element.
  std::string text() const;
  Argb textColour() const { return fields_.style.textColour; }
  // Hands only the text to the element.
  void setText(std::string_view text);
  // Makes a new font and brush from the stored values and hands everything to the element.
  void restyle(const TextRestyleArgs& args);
  // Loads the images and margins of a ready-made style; styles other than 0 to 5 leave no images, and
  // button_style::kCustom keeps the images the button has. Then shows the image that fits the disabled field.
  // Does nothing before create.
  void setStyle(int style);
  // Returns 0 and changes nothing before create and when the normal image is empty or does not decode. Otherwise
  // replaces the images given (one that does not decode leaves its state without image), takes the margins if
  // given, shows the image that fits the disabled field and returns 1.
  int setImages(ByteView normalImage, std::optional<ByteView> hoverImage = std::nullopt,
                std::optional<ByteView> pressedImage = std::nullopt,
                std::optional<ByteView> disabledImage = std::nullopt,
                std::optional<FloatMargins> margins = std::nullopt);

 private:
  enum Slot : std::size_t { kNormalImage = 0, kHoverImage = 1, kPressedImage = 2, kDisabledImage = 3 };
  // ShowStateImage asks for the images by control_state.
  static_assert(kHoverImage == control_state::kHover && kPressedImage == control_state::kPressed);

  using StateImages = std::array<ReleasableImage, 4>;

  // The fields in the order the button keeps them; destroy puts back a fresh set.
  struct Fields {
    StateImages images;
    TextStyle style;
    PressState press{PressState::DoubleClick::Presses};
    BoundCallable stateCallback;
    FloatMargins margins;
    int disabled = 0;
    Argb savedTextColour = 0;
    int customStyle = 0;
  };

  BoundCallable eventCallable();
  Gdiplus::GpImage* image(Slot slot) const { return fields_.images[slot].get(); }
  // The slot's image, or the normal one when the slot has none.
  Gdiplus::GpImage* imageOrNormal(Slot slot) const;
  void show(Gdiplus::GpImage* image);
  // Puts in the images and margins of a ready-made style and returns the images they replace, which the element
  // may still show.
  StateImages loadStyle(int style);
  // Puts in the images given and returns the ones they replace; nullopt, and nothing changed, when the normal
  // image is empty or does not decode.
  std::optional<StateImages> loadImages(ByteView normalImage, const std::optional<ByteView>& hoverImage,
                                        const std::optional<ByteView>& pressedImage,
                                        const std::optional<ByteView>& disabledImage);
  // The image that fits the disabled field, and grey text while disabled.
  void showLook();
  void callStateCallback(std::int32_t elementId, int state, std::int32_t argument) const;

  Fields fields_;
};

}  // namespace tvl
