#pragma once
// Scene: puts one top-level window under the UI layer. It attaches the window, draws its frame (shadow,
// background picture, caption buttons, title), forwards the root element's mouse and keyboard events to the
// application's state and input callbacks, routes caption button clicks to the caption callback and lays the
// frame out again when the window is resized. It owns the frame's controls and the extended background image.

#include "base/bytes.h"
#include "ui/controls/label/label.h"
#include "ui/controls/picture/picture.h"
#include "ui/runtime/bound_callable.h"
#include "ui/runtime/element.h"
#include "ui/runtime/gdiplus_owners.h"
#include "ui/runtime/window_tables.h"
#include "ui/controls/image_button/image_button.h"
#include "ui/scene/window_frame.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tvl {

// The second argument of state callback calls: the root element's hover state (control_state), or kResized
// after a relayout.
namespace scene_state {
inline constexpr int kResized = 6;
}  // namespace scene_state

// The second argument of input callback calls: the window notification codes the controls raise (a mouse move
// comes with the packed local point and the pressed element id), and a typed character.
namespace scene_input {
using namespace window_notification;
inline constexpr int kCharacter = 9;  // (character code, lParam)
}  // namespace scene_input

// The arguments of Scene::create in their order; absent ones take the defaults noted.
struct SceneCreateArgs {
  HWND window = nullptr;
  std::optional<ByteView> picture = std::nullopt;  // encoded background picture; copied
  // Absent: opaque 0xFF3BA4DD with a non-empty picture and a shadowed frame, else transparent 0x003BA4DD.
  std::optional<Argb> backgroundColour = std::nullopt;
  std::optional<int> captionButtons = std::nullopt;      // caption_button bits; below 2 makes none
  std::optional<std::string> title = std::nullopt;       // code-page-936; absent or empty: no title
  std::optional<Argb> titleColour = std::nullopt;        // opaque black
  std::optional<int> imageMode = std::nullopt;           // ImageMode of the background picture
  std::optional<int> extend = std::nullopt;              // with natural size: the picture extended to the window
  std::optional<int> frameKind = std::nullopt;           // frame_kind; kRounded
  std::optional<ByteView> shadowPicture = std::nullopt;  // empty counts as absent: the built-in shadow
  std::optional<FloatMargins> shadowMargins = std::nullopt;
  std::optional<FrameInsets> backgroundInsets = std::nullopt;
  std::optional<FloatMargins> pictureMargins = std::nullopt;
  std::optional<int> layered = std::nullopt;    // frame kind kNoShadow is always layered
  std::optional<int> drag = std::nullopt;       // 1: a left press on the root element drags the window
  std::optional<int> fixedSize = std::nullopt;  // 1: resizing the window rebuilds nothing
};

class Scene {
 public:
  Scene();
  // Detaches the root element's handlers, so no event reaches a scene that is gone.
  ~Scene();
  // The root element's handlers and the caption dispatcher are bound to this object, so it stays where it was
  // made.
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The root element's handler for events 2, 4, 8 and 31 to 39.
  std::int32_t onEvent(std::int32_t elementId, std::int32_t event, std::int32_t first, std::int32_t second);
  // The caption buttons' click callback: calls the caption callback with (button type, element id, code).
  std::int32_t onCaptionButton(std::int32_t elementId, std::int32_t code);
  // Attaches the window and builds its frame; returns the root element id (the existing one when created).
  int create(const SceneCreateArgs& args);
  void setBackgroundMouseTransparent(int value);
  int backgroundElementId() const;
  // Keeps an image that the background picture still shows: releasing it would leave the picture painting freed
  // memory.
  void releaseBackgroundImage();
  // Places shadow, background and caption buttons for the window's current size.
  void relayout();
  Argb backgroundColour() const { return backgroundColour_; }
  void reservedPair(std::int32_t, std::int32_t) {}
  void reservedSingle(std::int32_t) {}
  // Destroys the frame and forgets the window; create may follow on another window. The flag is not used.
  void reset(HWND window, int flag = 0);
  // Nothing happens when the bytes equal the background picture's; an absent extend means 1.
  void setPicture(ByteView picture, int imageMode, std::optional<int> extend, FloatMargins margins);
  const Bytes& picture() const;
  // The background image encoded in the format given as GUID text ("{B96B3CAF-...}", PNG when absent); empty
  // for a text that is no GUID or a format without an encoder.
  Bytes pictureBytes(std::optional<std::string_view> format = std::nullopt) const;
  int rootElementId() const { return rootElementId_; }
  void repaint();
  // 0 before create.
  int hoverState() const;
  // Called as (element id, scene_state, a, b). Ignored before create.
  void setStateCallback(BoundCallable callback);
  // Called as (element id, scene_input, a, b). Ignored before create.
  void setInputCallback(BoundCallable callback);
  void addNotificationHandler(int code, BoundCallable handler);
  // A different value is stored and becomes the background picture's fill colour; returns the stored colour.
  Argb backgroundColour(std::optional<Argb> value);
  // Called as (button type, element id, notification code).
  void setCaptionCallback(BoundCallable callback);
  // Button types are caption_button values; an unknown type does nothing and reads 0.
  void moveCaptionButton(int type, int left, int top);
  int captionButtonLeft(int type);
  int captionButtonTop(int type);
  // Stores the state callback even before create.
  void replaceStateCallback(BoundCallable callback);
  void fillBackground(Argb colour);
  // Hands the text to the title label, which repaints only a changed text.
  void setTitle(std::string_view text);
  void disableCaptionButton(int type, int value);

 private:
  struct CaptionButtonEntry {
    int elementId = 0;
    int type = 0;
  };

  // The root element's events reach onEvent from listenToRoot until ignoreRoot.
  void listenToRoot();
  void ignoreRoot();
  // Null for an unknown type.
  ImageButton* captionButton(int type);
  void buildShadowAndBackground(const FramePlacement& placement, const std::optional<ByteView>& picture);
  // Returns the title width the buttons leave.
  int buildCaptionButtons(int buttons, int width);
  void buildTitle(const SceneCreateArgs& args, int width);
  // Shows the picture extended to the size; the image shown before is released only once it is replaced.
  void extendBackground(int width, int height);
  void placeCaptionButtons(int width);
  void callStateCallback(std::int32_t elementId, int state, std::int32_t a, std::int32_t b) const;
  void callInputCallback(std::int32_t elementId, int code, std::int32_t a = 0, std::int32_t b = 0) const;

  int rootElementId_ = 0;
  GdipBitmap backgroundImage_;
  int hoverState_ = control_state::kNormal;
  BoundCallable stateCallback_;
  BoundCallable inputCallback_;
  FrameSettings frameSettings_;
  ImageButton maximiseButton_;
  ImageButton closeButton_;
  ImageButton minimiseButton_;
  ImageButton skinButton_;
  ImageButton menuButton_;
  ButtonsShown buttonsShown_;
  int drag_ = 1;
  int frameKind_ = frame_kind::kRounded;
  Argb backgroundColour_ = 0;
  Picture shadowPicture_;
  Picture backgroundPicture_;
  Label title_;
  BoundCallable captionCallback_;
  std::array<CaptionButtonEntry, 5> captionButtonTable_{};
  BoundCallable captionDispatcher_;
  HWND window_ = nullptr;
  int buttonSlotWidth_ = kCaptionSlotWidth;
};

}  // namespace tvl
