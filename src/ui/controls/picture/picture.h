#pragma once
// Picture: an image in an element. A still image is drawn stretched, at natural size, tiled or by nine-slice
// margins; an animated GIF is played frame by frame on a window timer, each frame drawn onto a canvas of the
// element's size. The picture owns its images, canvas and image attributes, and turns the element's mouse events
// into a state, callback calls and window notifications (control kind 3).

#include "base/bytes.h"
#include "ui/controls/control.h"
#include "ui/controls/press_state.h"
#include "ui/controls/releasable_image.h"
#include "ui/runtime/bound_callable.h"
#include "ui/runtime/element.h"
#include "ui/runtime/gdiplus_owners.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvl {

// A frame interval that means "the GIF's own delay".
inline constexpr int kGifOwnDelay = -3267;

// The arguments of Picture::create in their order; absent ones take the defaults noted.
struct PictureCreateArgs {
  SelfSizingPlacement placement = {};  // absent width or height: the image's (the GIF's when animating)
  std::optional<ByteView> imageBytes = std::nullopt;  // encoded; copied
  FloatMargins margins{};
  int imageMode = static_cast<int>(ImageMode::Stretch);
  Argb fillColour = kTransparent;
  std::optional<int> opacity = std::nullopt;  // 0..255; absent: none
  int animate = 0;                            // 1: play a GIF of two or more frames
  std::optional<int> mouseTransparent = std::nullopt;
  std::optional<Argb> borderColour = std::nullopt;  // also drawn around animated frames when given
  std::optional<int> visible = std::nullopt;        // 1
  std::optional<int> frameInterval = std::nullopt;  // milliseconds; absent: the GIF's own delay
  int extend = 0;  // 1: a still image fills the element by fading its edges into its average colour
};

// Its geometry accessors answer -1 when there is no element. The timer is bound to the picture as well.
class Picture : public Control {
 public:
  Picture();
  // Destroys the picture side of the element, so no paint, event or timer tick reaches a picture that is gone.
  ~Picture();

  // The element handler for events 2 and 31 to 39.
  std::int32_t onEvent(std::int32_t elementId, std::int32_t event, std::int32_t first, std::int32_t second);
  // One timer tick: the next frame, drawn, then the messages already queued are dispatched.
  void advanceFrame();
  // Arms the timer (id = element id) after advancing one frame.
  void startAnimation();
  void reservedHook() {}
  // Called where an animation stops.
  void stopHook() {}
  // Switches between the still image and the animation; returns the animating field.
  int animating(std::optional<int> value = std::nullopt);
  // Returns the element id; 0 when the parent does not exist. A created picture returns its id unchanged.
  int create(const PictureCreateArgs& args);
  void pauseAnimation();
  void resumeAnimation();
  // Hides the element, detaches it from this picture, stops its timer and releases every image; create may
  // follow.
  void destroy();
  // Draws the current frame onto the canvas and repaints the element; only while the element is shown.
  void drawFrame();

  int state() const { return fields_.press.state(); }
  // Called as (element id, state, 3, argument); see control_state. Kept only while the element exists.
  void setStateCallback(BoundCallable callback);
  // Called for every mouse event as (element id, code, a, b) with the window notification's code.
  void setMouseCallback(BoundCallable callback);
  // 0 when there is no element.
  Argb fillColour(std::optional<Argb> value = std::nullopt);
  // Get: the element and all its ancestors are visible; false when there is no element.
  bool visible(std::optional<bool> value = std::nullopt) { return elementShown(value); }

  // Nothing happens when the bytes equal the stored ones. A playing animation stops for the new still image.
  void setImage(ByteView bytes, int imageMode = static_cast<int>(ImageMode::Stretch), FloatMargins margins = {},
                int extend = 0);
  void setImageMode(int imageMode);
  const Bytes& imageBytes() const { return fields_.imageBytes; }
  int opacity() const { return fields_.opacity; }
  // Clamps to 0..255 and draws the image with that alpha scale.
  void setOpacity(int value);
  // The same without repainting; the image attributes, or null when the picture has none.
  Gdiplus::GpImageAttributes* applyOpacity(int value);

  // Shows the caller's image, which stays the caller's: the picture never releases it. Null changes nothing.
  void setImageObject(Gdiplus::GpImage* image, FloatMargins margins = {});
  BoundCallable eventCallable();
  Gdiplus::GpImage* imageObject() const { return fields_.shownImage; }
  void refresh();
  void setMouseTransparent(int value);
  void setClip(FloatRect rect, int enabled);
  // Fills the element's area of the shown image, making a transparent one of the element's size when there is
  // none.
  void fill(Argb colour);
  // The shown image encoded in the format (default PNG); empty when no encoder handles it.
  Bytes encodeImage(std::optional<GUID> format = std::nullopt) const;

 private:
  // The fields in the order the picture keeps them; destroy puts back a fresh set.
  struct Fields {
    // What the element shows: the owned still image, the canvas, or an image the caller keeps.
    Gdiplus::GpImage* shownImage = nullptr;
    ReleasableImage source;
    // The canvas comes before its graphics, which must be deleted first.
    GdipBitmap canvas;
    GdipGraphics canvasGraphics;
    GdipImageAttributes imageAttributes;
    ReleasableImage stillImage;
    PressState press;
    BoundCallable stateCallback;
    BoundCallable mouseCallback;
    int mouseTransparent = 0;
    Bytes imageBytes;
    std::array<float, 25> colourMatrix{};
    int width = 0;
    int height = 0;
    int opacity = 256;
    FloatMargins margins;
    int imageMode = static_cast<int>(ImageMode::Stretch);
    int animating = 0;
    std::vector<int> frameDelays;
    int frameIndex = 0;
    int frameCount = 0;
    int sourceWidth = 0;
    int sourceHeight = 0;
    HWND window = nullptr;
    Argb borderColour = kNoBorder;
    int borderFlag = 0;
    FloatRect clipRect;
    int clipOn = 0;
    BoundCallable timerCallable;
    int frameInterval = kGifOwnDelay;
  };

  bool loadAnimation(std::optional<float>& width, std::optional<float>& height);
  void endAnimation();
  void releaseImages();
  void callStateCallback(std::int32_t elementId, int state, std::int32_t argument) const;
  void callMouseCallback(std::int32_t elementId, int code, std::int32_t a, std::int32_t b) const;

  Fields fields_;
};

}  // namespace tvl
