#pragma once
// ImageButton: a one-element button that shows one of four state images (normal, mouse over, pressed,
// disabled), tells its owner of the mouse through two callbacks and raises the window notifications of its
// window. It owns its images; the element only refers to the one it shows.

#include "base/bytes.h"
#include "ui/controls/control.h"
#include "ui/controls/press_state.h"
#include "ui/controls/releasable_image.h"
#include "ui/runtime/bound_callable.h"
#include "ui/runtime/element.h"
#include "ui/runtime/image_bytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace tvl {

// Images are encoded image bytes; an image that does not decode leaves its state empty.
struct ImageButtonCreateArgs {
  SelfSizingPlacement placement = {};  // absent width or height: the normal image's
  ByteView normalImage = {};
  std::optional<ByteView> hoverImage = std::nullopt;
  std::optional<ByteView> pressedImage = std::nullopt;
  std::optional<ByteView> disabledImage = std::nullopt;
  FloatMargins margins = {};
  std::optional<bool> visible = std::nullopt;
};

struct ImageButtonSetImagesArgs {
  ByteView normalImage = {};
  std::optional<ByteView> hoverImage = std::nullopt;
  std::optional<ByteView> pressedImage = std::nullopt;
  std::optional<ByteView> disabledImage = std::nullopt;
  FloatMargins margins = {};
  bool repaintNow = false;
};

// While a DeferredButtonImages lives, buttons made or given images keep their hover, pressed and disabled images
// encoded: only the normal one is decoded, which is all a first look needs. DecodeDeferredButtonImages decodes
// what every button still keeps, and a state whose image is wanted earlier is decoded then.
class DeferredButtonImages {
 public:
  DeferredButtonImages();
  ~DeferredButtonImages();
  DeferredButtonImages(const DeferredButtonImages&) = delete;
  DeferredButtonImages& operator=(const DeferredButtonImages&) = delete;
};
void DecodeDeferredButtonImages();

class ImageButton : public Control {
 public:
  ImageButton();
  // Destroys the button while GDI+ is running; at process exit, after GDI+ has shut down, it only forgets.
  ~ImageButton();

  // The element handler: 2 destroys the button; the mouse events switch the image and call out.
  std::int32_t onEvent(int elementId, int event, std::int32_t first, std::int32_t second);
  // Returns the element id, the existing one when already created, 0 when the parent does not exist.
  int create(const ImageButtonCreateArgs& args);
  // Replaces all four images and the margins and shows the new normal image. Does nothing before create.
  void setImages(const ImageButtonSetImagesArgs& args);
  bool visible(std::optional<bool> value = std::nullopt);
  // Shows the normal image afterwards, whatever the mouse state.
  void move(std::optional<int> left = std::nullopt, std::optional<int> top = std::nullopt,
            std::optional<int> width = std::nullopt, std::optional<int> height = std::nullopt);
  // Hides the element and releases the images; the element stays in the table until its window is released.
  void destroy();
  int disabled(std::optional<int> value = std::nullopt);
  // Both callbacks get (element id, code, third value); they are kept only while the element exists.
  void setStateCallback(BoundCallable callable);
  void setClickCallback(BoundCallable callable);
  BoundCallable eventCallable();

 private:
  enum State : std::size_t { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };
  // ShowStateImage asks for the images by control_state.
  static_assert(kHover == control_state::kHover && kPressed == control_state::kPressed);

  friend void DecodeDeferredButtonImages();

  // The state's image, decoded first when it was kept encoded.
  Gdiplus::GpImage* image(State state);
  // The state's image, or the normal one when the state has none.
  Gdiplus::GpImage* imageOrNormal(State state);
  void decodeOptionalImages(const std::optional<ByteView>& hover, const std::optional<ByteView>& pressed,
                            const std::optional<ByteView>& disabled);
  void decodeKeptImages();
  void forgetKeptImages();
  void show(Gdiplus::GpImage* image);
  void callState(int element, int code);
  void callClick(int element, int code, int third);
  void notify(int element, int code);

  std::array<ReleasableImage, 4> images_;
  // The encoded images of the states not decoded yet (DeferredButtonImages); empty when there are none.
  std::array<Bytes, 4> kept_;
  PressState press_;
  BoundCallable stateCallback_;
  BoundCallable clickCallback_;
  FloatMargins margins_;
  int disabled_ = 0;
};

}  // namespace tvl
