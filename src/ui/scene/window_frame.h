#pragma once
// The frame a scene draws for a window that has no system frame: the settings it keeps for later layouts, the
// caption button types, and where shadow, background, caption buttons and title go for a window size.

#include "base/bytes.h"
#include "ui/runtime/element.h"
#include "ui/runtime/gdiplus_types.h"

#include <optional>

namespace tvl {

// Caption button types: the bits of the caption-buttons argument and the first argument of caption callbacks.
namespace caption_button {
inline constexpr int kClose = 2;
inline constexpr int kMaximise = 4;
inline constexpr int kMinimise = 8;
inline constexpr int kMenu = 16;
inline constexpr int kSkin = 32;
}  // namespace caption_button

// In the order the buttons are made, which is also the order of the caption button table.
inline constexpr int kCaptionButtonOrder[] = {caption_button::kClose, caption_button::kMaximise,
                                              caption_button::kMinimise, caption_button::kSkin,
                                              caption_button::kMenu};

// Frame kinds: the shape of the drop shadow around the window.
namespace frame_kind {
inline constexpr int kRounded = 0;
inline constexpr int kRightAngle = 1;
inline constexpr int kNoShadow = 2;
}  // namespace frame_kind

// Where the background sits inside a layered rounded frame with a custom shadow: its offset and how much
// smaller than the window it is.
struct FrameInsets {
  float left = 0;
  float top = 0;
  float widthReduction = 0;
  float heightReduction = 0;

  friend bool operator==(const FrameInsets&, const FrameInsets&) = default;
};

// The create arguments the frame keeps to lay itself out again after a resize.
struct FrameSettings {
  WindowHandle window = nullptr;
  Bytes picture;
  Argb backgroundColour = 0;
  int imageMode = 0;
  int extend = 0;
  int frameKind = frame_kind::kRounded;
  Bytes shadowPicture;
  FloatMargins shadowMargins;
  FrameInsets backgroundInsets;
  FloatMargins pictureMargins;
  int layered = 0;
};

// Which caption buttons were made.
struct ButtonsShown {
  int skin = 0;
  int minimise = 0;
  int maximise = 0;
  int close = 0;
  int menu = 0;
};

// The flag of a caption button type; an unknown type is the menu button's.
int& ShownFlag(ButtonsShown& shown, int type);

// Margins and offsets of caption buttons and title, fixed per frame kind and mode.
struct FrameConstants {
  int rightMargin = 0;
  int buttonTop = 0;
  int titleLeft = 0;
  int titleTop = 0;
};

// The frame is placed a little differently when it is built than when it follows a resize.
enum class FramePass { Create, Relayout };

struct FramePlacement {
  std::optional<FloatRect> shadow;  // none for a frame without shadow
  FloatRect background;
  FloatMargins shadowMargins;
  bool roundedRegion = false;  // the window gets a rounded region before the parts are placed
};

inline constexpr int kCaptionSlotWidth = 32;
inline constexpr float kBuiltInShadowMargin = 12;
inline constexpr int kRoundedRegionEllipse = 5;

// A kind outside 0..2 is drawn as a frame without shadow.
int NormalFrameKind(int frameKind);
bool IsLayeredFrame(const FrameSettings& settings);
bool HasCustomShadow(const FrameSettings& settings);
FrameConstants FrameConstantsOf(const FrameSettings& settings);
// The picture is shown at natural size, extended to the whole window.
bool ExtendsPicture(const FrameSettings& settings);
FramePlacement PlaceFrame(const FrameSettings& settings, int width, int height, FramePass pass);
// The left edge of a caption button for a window of that width; the close slot is always kept free.
int CaptionButtonLeft(int type, const ButtonsShown& shown, int width, int rightMargin,
                      int slotWidth = kCaptionSlotWidth);

// The caption button's skin image for a state: u'1' normal, u'2' hover, u'3' pressed.
Bytes CaptionButtonImage(int type, char16_t state);
// The shadow frame the skin carries for a rounded or a right-angle frame.
Bytes BuiltInShadow(int frameKind);

// Gives the window a rounded-rectangle region of its current size; the system owns the region afterwards.
void SetRoundedRegion(WindowHandle window, int ellipseWidth, int ellipseHeight);

}  // namespace tvl
