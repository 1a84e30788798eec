#pragma once
// CheckBox: a box image with a caption to its right, toggled by the left mouse button. For each of eight states
// it composes one bitmap of box and caption in advance, so a mouse event only hands a ready bitmap to the
// element. It calls a state, a mouse and a checked callback and raises window notifications (control kind 5).

#include "base/bytes.h"
#include "ui/controls/control.h"
#include "ui/controls/label/text_style.h"
#include "ui/controls/press_state.h"
#include "ui/runtime/bound_callable.h"
#include "ui/runtime/element.h"
#include "ui/runtime/gdiplus_owners.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tvl {

// Indices of the composed images: the unchecked states, then the same four checked.
namespace check_box_image {
inline constexpr int kUncheckedNormal = 1;
inline constexpr int kUncheckedHover = 2;
inline constexpr int kUncheckedPressed = 3;
inline constexpr int kUncheckedDisabled = 4;
inline constexpr int kCheckedNormal = 5;
inline constexpr int kCheckedHover = 6;
inline constexpr int kCheckedPressed = 7;
inline constexpr int kCheckedDisabled = 8;
inline constexpr int kCount = 8;
}  // namespace check_box_image

// Where the caption moves away from its usual place.
struct CaptionOffset {
  float x = 0;
  float y = 0;
};

// The eight box images of create and setImages, encoded image bytes. Without an unchecked normal image the
// unchecked box images come from the skin pack; without a checked normal image the checked ones do too, unless
// an unchecked normal image was given, which then also serves as the checked normal image.
struct CheckBoxImages {
  std::optional<Bytes> uncheckedNormal = std::nullopt;
  std::optional<Bytes> uncheckedHover = std::nullopt;
  std::optional<Bytes> uncheckedPressed = std::nullopt;
  std::optional<Bytes> uncheckedDisabled = std::nullopt;
  std::optional<Bytes> checkedNormal = std::nullopt;
  std::optional<Bytes> checkedHover = std::nullopt;
  std::optional<Bytes> checkedPressed = std::nullopt;
  std::optional<Bytes> checkedDisabled = std::nullopt;
};

// What CheckBox::create takes for text fields its arguments leave absent; the others are 0 (no trimming, no glow
// colour).
inline const TextStyleArgs kCheckBoxTextDefaults = {.textColour = 0xFF000000, .fontSize = 12};

// The arguments of CheckBox::create in their order.
struct CheckBoxCreateArgs {
  ControlPlacement placement = {};
  std::string caption = {};
  CheckBoxImages images = {};
  // Absent fields: kCheckBoxTextDefaults. A trimming of 0 is none; any other keeps the GDI+ default trimming.
  TextStyleArgs textStyle = {};
  int checked = 0;
  std::optional<int> visible = std::nullopt;  // 1
  CaptionOffset captionOffset = {};
};

// Its geometry accessors change only the element: the composed images are stretched.
class CheckBox : public Control {
 public:
  CheckBox();
  ~CheckBox();

  // The element handler for events 2 and 31 to 39.
  std::int32_t onEvent(std::int32_t elementId, std::int32_t event, std::int32_t first, std::int32_t second);
  // Returns the element id; 0 when the parent does not exist. A created check box returns its id unchanged.
  int create(const CheckBoxCreateArgs& args);
  // Builds composed image index (check_box_image) from a box image and the caption. A box image that cannot be
  // decoded leaves the composed image without box; the caption is still drawn.
  void compose(ByteView boxImage, int index);
  // Called as (checked value).
  void setCheckedCallback(BoundCallable callback);
  // Hides the element, detaches it from this check box, releases the composed images and clears every field.
  void destroy();
  // 1: the mouse is ignored. The look does not change.
  int disabled(std::optional<int> value = std::nullopt);

  // Composes all eight images anew (a state without box image has none) and shows the normal one.
  void setImages(const CheckBoxImages& images);
  // Recomposes every stored box image with the new caption or look and shows the normal one.
  void restyle(const TextRestyleArgs& args);
  // control_state; 0 when there is no element.
  int state() const;
  // Called as (element id, state) on enter and leave and (element id, 2, 5, packed point) on a press, 5 being the
  // control kind. Kept only while the element exists.
  void setStateCallback(BoundCallable callback);
  // Called as (element id, 8, packed local point, pressed element id) on every mouse move. Kept only while the
  // element exists.
  void setMouseCallback(BoundCallable callback);
  // With a value: stores and shows it when it differs and the element exists; then, changed or not, calls the
  // checked callback with the stored value. Returns the stored value.
  int checked(std::optional<int> value = std::nullopt);
  // Shows the normal image of the checked value.
  void refresh();

  BoundCallable eventCallable();
  // Get: the element and all its ancestors are visible. 0 when there is no element.
  int visible(std::optional<int> value = std::nullopt) { return elementShownOnce(value); }

 private:
  using BoxImages = std::array<std::optional<Bytes>, check_box_image::kCount>;

  // The fields in the order the check box keeps them; destroy puts back a fresh set.
  struct Fields {
    std::array<GdipImage, check_box_image::kCount> composed;
    PressState press{PressState::DoubleClick::Presses};
    BoundCallable stateCallback;
    BoundCallable mouseCallback;
    GdipBitmap glowCache;
    std::string caption;
    TextLook style;
    int width = 0;
    int height = 0;
    int checked = 0;
    // Absent: the state has no box image. Present but empty: a skin image that was missing.
    BoxImages boxImages;
    CaptionOffset captionOffset;
    BoundCallable checkedCallback;
    int disabled = 0;
  };

  void composeAll();
  void drawCaption(Gdiplus::GpGraphics* graphics, float boxWidth);
  void replaceComposed(int index, Gdiplus::GpImage* image);
  // Hands composed image index to the element, even when it is empty.
  void show(int index);
  int normalImage() const;
  void toggle();
  void callStateCallback(std::int32_t elementId, int state, std::int32_t a = 0, std::int32_t b = 0) const;

  Fields fields_;
};

}  // namespace tvl
