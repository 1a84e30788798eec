/*
 * Scene draws the frame of a window that has no system frame, using a root element attached to
 * that window. create attaches the root, registers for its events, and builds the background and
 * shadow pictures, caption image buttons and a title from FrameSettings. It keeps those settings
 * so relayout can place the same parts again on each resize. Root events reach onEvent, which
 * tracks hoverState_, forwards to the state and input callbacks and starts a system drag on a left
 * press. Caption clicks go through captionDispatcher_ to onCaptionButton, and reset tears
 * everything down when the root reports closing.
 */
#include "ui/scene/scene.h"

#include "base/codepage.h"
#include "base/wide_text.h"
#include "ui/controls/picture/extend_image.h"
#include "ui/runtime/element_core.h"
#include "ui/runtime/element_table.h"
#include "ui/runtime/gdiplus_state.h"
#include "ui/runtime/ui_default_font.h"
#include "ui/runtime/whole_pixels.h"
#include "ui/runtime/window_tables.h"
#include "ui/window/window_binding.h"
#include "ui/window/window_surfaces.h"

#include <objbase.h>

#include <algorithm>
#include <string>
#include <utility>

namespace tvl {
namespace {

namespace ev = element_event;

constexpr Argb kShadowedBackground = 0xFF3BA4DD;
constexpr Argb kTransparentBackground = 0x003BA4DD;
constexpr Argb kDefaultTitleColour = 0xFF000000;
constexpr int kNoOpacity = 256;
constexpr float kTitleHeight = 22;
// The space kept between the title's right end and the window edge, or between the title and the
// leftmost caption button.
constexpr int kTitleGap = 10;
constexpr int kEllipsisTrimming = 3;
constexpr int kNoWrapNoClip = 0x5000;

// The root element events the scene listens to, in the order they are registered.
constexpr int kRootEvents[] = {ev::kClosing,          ev::kMouseEnter,      ev::kMouseLeave, ev::kLeftDown,
                               ev::kLeftUp,           ev::kLeftDoubleClick, ev::kRightDown,  ev::kRightUp,
                               ev::kRightDoubleClick, ev::kMouseMove,       ev::kCharacter,  ev::kResized};

// Converts the CP936 text to UTF-16 and parses it with IIDFromString, which expects the braced
// GUID form. Any failure gives nullopt, and pictureBytes then returns empty bytes.
std::optional<GUID> GuidFromText(std::string_view text) {
  const std::u16string wide = Utf16FromCp936(text);
  GUID guid{};
  if (::IIDFromString(Wide(wide), &guid) != S_OK) return std::nullopt;
  return guid;
}

// An absent picture and an empty one both count as no picture.
bool NonEmpty(const std::optional<ByteView>& bytes) { return bytes && !bytes->empty(); }

// Copies into owned bytes because FrameSettings outlives the create arguments; an absent picture
// gives empty bytes.
Bytes Copy(const std::optional<ByteView>& bytes) { return bytes ? Bytes(bytes->begin(), bytes->end()) : Bytes(); }

// What a screen reader reads for a caption button, which shows a picture only.
std::u16string_view CaptionButtonWords(int type) {
  switch (type) {
    case caption_button::kClose:
      return u"关闭";
    case caption_button::kMaximise:
      return u"最大化";
    case caption_button::kMinimise:
      return u"最小化";
    case caption_button::kMenu:
      return u"菜单";
    case caption_button::kSkin:
      return u"换肤";
    // An unknown type gets an empty name.
    default:
      return {};
  }
}

}  // namespace

// The dispatcher is bound once and then handed to each caption button that buildCaptionButtons
// makes.
Scene::Scene() : captionDispatcher_(MakeBoundCallable(this, &Scene::onCaptionButton)) {}

Scene::~Scene() {
  if (CurrentGdiplusState() == nullptr) {
    // After GDI+ has shut down at process exit nothing may be disposed any more.
    backgroundImage_.release();
  }
  // ignoreRoot unhooks handlers only while the root element can still be found.
  ignoreRoot();
}

void Scene::listenToRoot() {
  const BoundCallable handler = MakeBoundCallable(this, &Scene::onEvent);
  // ignoreRoot clears exactly this list, so the registration and the removal stay in step through
  // kRootEvents.
  for (int code : kRootEvents) SetHandler(rootElementId_, code, handler);
}

void Scene::ignoreRoot() {
  // FindElement returning 0 means the root is gone, so there are no handlers left to clear.
  if (FindElement(rootElementId_) == 0) return;
  for (int code : kRootEvents) SetHandler(rootElementId_, code, {});
}

// A second call returns the existing root id without rebuilding, and 0 means the handle was not a
// live window. The order matters: the root must exist before handlers and children attach to it.
// The extended bitmap is made before the background picture so the picture can adopt it. Caption
// buttons come before the title because their positions set the title's width.
int Scene::create(const SceneCreateArgs& args) {
  if (rootElementId_ != 0) return rootElementId_;
  // Attaching something that is not a window would put a root element without a window into the table.
  if (args.window == nullptr || !::IsWindow(args.window)) return 0;

  // A missing kind means rounded, and a no-shadow frame is always attached layered. For example,
  // frameKind 7 becomes kNoShadow, so layered is 1 even when args.layered is 0.
  const int frameKind = NormalFrameKind(args.frameKind.value_or(frame_kind::kRounded));
  const int layered = args.layered.value_or(0) == 1 || frameKind == frame_kind::kNoShadow ? 1 : 0;
  window_ = args.window;
  rootElementId_ = AttachWindow(window_, layered == 1 ? Layered::Yes : Layered::No);
  SetFixedSize(window_, args.fixedSize.value_or(0));

  listenToRoot();

  // The window size drives the first placement; relayout reads it again on every resize.
  const SIZE size = WindowSize(window_);
  drag_ = args.drag.value_or(1);
  frameKind_ = frameKind;
  // An explicit colour wins. Otherwise a picture on a shadowed frame gets kShadowedBackground, and
  // anything else gets kTransparentBackground.
  if (args.backgroundColour) {
    backgroundColour_ = *args.backgroundColour;
  } else {
    backgroundColour_ =
        NonEmpty(args.picture) && frameKind != frame_kind::kNoShadow ? kShadowedBackground : kTransparentBackground;
  }

  // A snapshot of the create arguments that relayout, extendBackground and setPicture reuse later.
  frameSettings_ = {.window = window_,
                    .picture = Copy(args.picture),
                    .backgroundColour = backgroundColour_,
                    .imageMode = args.imageMode.value_or(0),
                    .extend = args.extend.value_or(0),
                    .frameKind = frameKind,
                    .shadowPicture = Copy(args.shadowPicture),
                    .shadowMargins = args.shadowMargins.value_or(FloatMargins{}),
                    .backgroundInsets = args.backgroundInsets.value_or(FrameInsets{}),
                    .pictureMargins = args.pictureMargins.value_or(FloatMargins{}),
                    .layered = args.layered.value_or(0)};
  // Each caption button takes one slot of this width, counted leftwards from the frame's right
  // margin.
  buttonSlotWidth_ = kCaptionSlotWidth;

  // In natural image mode with extend set, the picture is first extended to the window size. The
  // background then shows that bitmap, attached below, rather than the raw bytes.
  if (ExtendsPicture(frameSettings_)) backgroundImage_ = ExtendImage(size.cx, size.cy, frameSettings_.picture);

  const FramePlacement placement = PlaceFrame(frameSettings_, size.cx, size.cy, FramePass::Create);
  // Only a non-layered rounded frame asks for a rounded window region.
  if (placement.roundedRegion) SetRoundedRegion(window_, kRoundedRegionEllipse, kRoundedRegionEllipse);
  buildShadowAndBackground(placement, args.picture);
  if (backgroundImage_) backgroundPicture_.setImageObject(backgroundImage_.get(), frameSettings_.pictureMargins);

  // Without caption buttons the title spans the window less kTitleGap. Any value at or above
  // kClose enters buildCaptionButtons, which makes only the buttons whose bits are set; for
  // example, 10 makes close and minimise.
  int titleWidth = size.cx - kTitleGap;
  if (args.captionButtons.value_or(0) >= caption_button::kClose) {
    titleWidth = buildCaptionButtons(*args.captionButtons, size.cx);
  }
  if (args.title && !args.title->empty()) buildTitle(args, titleWidth);

  AddMinimisedEntry(window_, 0);
  return rootElementId_;
}

// The background is made first and the optional shadow second. Both are mouse-transparent, and the
// background is given the caller's raw picture bytes.
void Scene::buildShadowAndBackground(const FramePlacement& placement, const std::optional<ByteView>& picture) {
  const FloatRect& back = placement.background;
  backgroundPicture_.create({.placement = {rootElementId_, back.left, back.top, back.width, back.height},
                             .imageBytes = picture,
                             .margins = frameSettings_.pictureMargins,
                             .imageMode = frameSettings_.imageMode,
                             .fillColour = backgroundColour_,
                             .mouseTransparent = 1,
                             .visible = 1});
  if (!placement.shadow) return;

  // Created after the background, the shadow frame paints over its edges; its middle is transparent.
  const Bytes shadow =
      HasCustomShadow(frameSettings_) ? frameSettings_.shadowPicture : BuiltInShadow(frameSettings_.frameKind);
  // Only a layered rounded frame passes an explicit opacity; every other frame leaves the shadow's
  // opacity unset.
  const bool roundedLayered = frameSettings_.frameKind == frame_kind::kRounded && IsLayeredFrame(frameSettings_);
  const FloatRect& rect = *placement.shadow;
  shadowPicture_.create({.placement = {rootElementId_, rect.left, rect.top, rect.width, rect.height},
                         .imageBytes = ByteView(shadow),
                         .margins = placement.shadowMargins,
                         .imageMode = static_cast<int>(ImageMode::Stretch),
                         .opacity = roundedLayered ? std::optional<int>(kNoOpacity) : std::nullopt,
                         .mouseTransparent = 1,
                         .visible = 1});
}

// Walks kCaptionButtonOrder so each button's left edge depends only on the buttons already marked
// in buttonsShown_. It returns the title width left of the last button made. For example, width
// 400 on a non-layered rounded frame with close and minimise puts close at 366 and minimise at
// 334, giving a title width of 334-3-10=321.
int Scene::buildCaptionButtons(int buttons, int width) {
  const FrameConstants constants = FrameConstantsOf(frameSettings_);
  int titleWidth = width - kTitleGap;
  for (const int type : kCaptionButtonOrder) {
    if ((buttons & type) == 0) continue;
    // Computed before this button's own flag is set, from the buttons already made.
    const int left = CaptionButtonLeft(type, buttonsShown_, width, constants.rightMargin, buttonSlotWidth_);
    const Bytes normal = CaptionButtonImage(type, u'1');
    const Bytes hover = CaptionButtonImage(type, u'2');
    const Bytes pressed = CaptionButtonImage(type, u'3');
    const SelfSizingPlacement placement = {rootElementId_, static_cast<float>(left),
                                           static_cast<float>(constants.buttonTop)};
    captionButton(type)->create({.placement = placement,
                                      .normalImage = normal,
                                      .hoverImage = ByteView(hover),
                                      .pressedImage = ByteView(pressed),
                                      .visible = true});
    // Marking the button here shifts later buttons in the order one slot further left.
    ShownFlag(buttonsShown_, type) = 1;
    titleWidth = left - constants.titleLeft - kTitleGap;
    SetAccessibleRole(captionButton(type)->elementId(), ElementRole::PushButton);
    SetAccessibleName(captionButton(type)->elementId(), CaptionButtonWords(type));
  }
  // Fills the table by position in kCaptionButtonOrder, including buttons that were not made,
  // whose id stays 0. Only made buttons get the click dispatcher.
  for (std::size_t i = 0; i < captionButtonTable_.size(); ++i) {
    const int type = kCaptionButtonOrder[i];
    ImageButton* button = captionButton(type);
    captionButtonTable_[i] = {button->elementId(), type};
    if (button->elementId() != 0) button->setClickCallback(captionDispatcher_);
  }
  return titleWidth;
}

// Places the title at the frame's title offsets with a fixed height and the width computed by
// create. It uses the UI default font, ellipsis trimming and no wrapping, and takes no mouse
// input.
void Scene::buildTitle(const SceneCreateArgs& args, int width) {
  const FrameConstants constants = FrameConstantsOf(frameSettings_);
  const SelfSizingPlacement placement = {rootElementId_, static_cast<float>(constants.titleLeft),
                                         static_cast<float>(constants.titleTop), static_cast<float>(width),
                                         kTitleHeight};
  title_.create({.placement = placement,
                 .text = *args.title,
                 .textStyle = {.fontName = UiDefaultFontName(),
                               .textColour = args.titleColour.value_or(kDefaultTitleColour),
                               .trimming = kEllipsisTrimming,
                               .formatFlags = kNoWrapNoClip},
                 .mouseTransparent = 1,
                 .visible = 1});
  SetAccessibleRole(title_.elementId(), ElementRole::StaticText);
}

// Runs on each resize. It places again with FramePass::Relayout, which for right-angle frames
// differs from create by a pixel. It moves the existing shadow and background, rounded to whole
// pixels, rather than recreating them, then repositions the caption buttons for the new width.
void Scene::relayout() {
  if (rootElementId_ == 0) return;
  const SIZE size = WindowSize(window_);
  // Extends the picture again before placing, so the background adopts the bitmap for the new
  // size.
  if (ExtendsPicture(frameSettings_)) extendBackground(size.cx, size.cy);

  const FramePlacement placement = PlaceFrame(frameSettings_, size.cx, size.cy, FramePass::Relayout);
  if (placement.roundedRegion) SetRoundedRegion(window_, kRoundedRegionEllipse, kRoundedRegionEllipse);
  if (placement.shadow) {
    const FloatRect& rect = *placement.shadow;
    shadowPicture_.move(WholePixels(rect.left), WholePixels(rect.top), WholePixels(rect.width),
                        WholePixels(rect.height));
  }
  const FloatRect& back = placement.background;
  backgroundPicture_.move(WholePixels(back.left), WholePixels(back.top), WholePixels(back.width),
                          WholePixels(back.height));
  placeCaptionButtons(size.cx);
}

void Scene::extendBackground(int width, int height) {
  GdipBitmap image = ExtendImage(width, height, frameSettings_.picture);
  // The new bitmap is handed to the picture before backgroundImage_ is replaced, so the picture is
  // not left pointing at a bitmap that was just released.
  if (image) backgroundPicture_.setImageObject(image.get(), frameSettings_.pictureMargins);
  // The picture showed the old image until now; with no new one it must keep showing it.
  if (image || backgroundPicture_.imageObject() != backgroundImage_.get()) backgroundImage_ = std::move(image);
}

// Only made buttons, those with a nonzero id, move. Their left edges use the buttonsShown_
// recorded at creation, so the slot order stays the same at any width.
void Scene::placeCaptionButtons(int width) {
  const FrameConstants constants = FrameConstantsOf(frameSettings_);
  for (const int type : kCaptionButtonOrder) {
    ImageButton* button = captionButton(type);
    if (button->elementId() == 0) continue;
    button->move(CaptionButtonLeft(type, buttonsShown_, width, constants.rightMargin, buttonSlotWidth_),
                 constants.buttonTop);
  }
}

// Always returns 0. Only enter, leave and left press change hoverState_; the other mouse and key
// events go only to the input callback.
std::int32_t Scene::onEvent(std::int32_t elementId, std::int32_t event, std::int32_t first, std::int32_t second) {
  switch (event) {
    case ev::kClosing:
      // reset also calls ignoreRoot, so once the scene is torn down no further root events reach
      // it.
      reset(ElementWindow(elementId), 1);
      break;
    case ev::kMouseEnter:
      hoverState_ = control_state::kHover;
      callStateCallback(elementId, control_state::kHover, first, second);
      break;
    case ev::kMouseLeave:
      hoverState_ = control_state::kNormal;
      callStateCallback(elementId, control_state::kNormal, first, second);
      break;
    case ev::kLeftDown:
      hoverState_ = control_state::kPressed;
      callStateCallback(elementId, control_state::kPressed, first, second);
      callInputCallback(elementId, scene_input::kLeftDown);
      // The system's move loop then follows the mouse until the button is released.
      if (drag_ == 1) ::SendMessageA(window_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
      break;
    case ev::kLeftUp:
      callInputCallback(elementId, scene_input::kLeftUp);
      break;
    case ev::kLeftDoubleClick:
      callInputCallback(elementId, scene_input::kLeftDoubleClick);
      break;
    case ev::kRightDown:
      callInputCallback(elementId, scene_input::kRightDown);
      break;
    case ev::kRightUp:
      callInputCallback(elementId, scene_input::kRightUp);
      break;
    case ev::kRightDoubleClick:
      callInputCallback(elementId, scene_input::kRightDoubleClick);
      break;
    case ev::kMouseMove:
      callInputCallback(elementId, scene_input::kMouseMove, first, second);
      break;
    case ev::kCharacter:
      callInputCallback(elementId, scene_input::kCharacter, first, second);
      break;
    case ev::kResized:
      // The layout is redone before the state callback runs, so the callback already sees the new
      // positions.
      relayout();
      callStateCallback(elementId, scene_state::kResized, first, second);
      break;
    default:
      break;
  }
  return 0;
}

// Maps the clicked id back to its button type through captionButtonTable_ and passes the type, the
// id and the click code to the caption callback. An unknown id, or no callback set, does nothing.
std::int32_t Scene::onCaptionButton(std::int32_t elementId, std::int32_t code) {
  // Buttons that were not made have id 0 in the table; no click comes from them.
  if (elementId <= kLastNonElementId) return 0;
  const auto entry = std::find_if(captionButtonTable_.begin(), captionButtonTable_.end(),
                                  [elementId](const CaptionButtonEntry& e) { return e.elementId == elementId; });
  if (entry != captionButtonTable_.end() && captionCallback_) {
    captionCallback_.invoke({entry->type, elementId, code});
  }
  return 0;
}

void Scene::setBackgroundMouseTransparent(int value) { backgroundPicture_.setMouseTransparent(value); }

int Scene::backgroundElementId() const { return backgroundPicture_.elementId(); }

// Drops the extended bitmap only when the background picture is gone or shows another image. While
// a live picture still shows it, it is kept.
void Scene::releaseBackgroundImage() {
  if (!backgroundImage_) return;
  if (FindElement(backgroundPicture_.elementId()) != 0 && backgroundPicture_.imageObject() == backgroundImage_.get()) {
    return;
  }
  backgroundImage_.reset();
}

// Handlers registered for the window go first, then the pictures and buttons are destroyed. Next
// the root is unhooked, and the ids and window are cleared so a later create starts afresh.
// backgroundImage_ is freed last, after the picture that showed it.
void Scene::reset(HWND window, int /*flag*/) {
  if (rootElementId_ != 0) {
    // Every handler registered for the closed window goes: a later window given the same handle must not reach
    // them.
    auto& table = WindowNotificationTable();
    table.erase(std::remove_if(table.begin(), table.end(),
                               [window](const WindowNotificationEntry& e) { return e.window == window; }),
                table.end());
  }
  for (ImageButton* button : {&maximiseButton_, &closeButton_, &minimiseButton_, &skinButton_, &menuButton_}) {
    button->destroy();
  }
  shadowPicture_.destroy();
  backgroundPicture_.destroy();
  frameSettings_ = {};
  // A root element that lives on must not reach this scene once it serves another window.
  ignoreRoot();
  // A frame made again on another window places its buttons by the buttons it makes then.
  buttonsShown_ = {};
  captionButtonTable_ = {};
  rootElementId_ = 0;
  window_ = nullptr;
  backgroundImage_.reset();
}

// Does nothing when the bytes equal the current picture, and an absent extend means 1. The new
// values are also stored in frameSettings_ so the next relayout extends this picture.
void Scene::setPicture(ByteView picture, int imageMode, std::optional<int> extend, FloatMargins margins) {
  const Bytes& current = backgroundPicture_.imageBytes();
  if (std::equal(picture.begin(), picture.end(), current.begin(), current.end())) return;
  backgroundPicture_.setImage(picture, imageMode, margins, extend.value_or(1));
  // The next relayout lays out this picture again, not the one given at creation.
  frameSettings_.picture.assign(picture.begin(), picture.end());
  frameSettings_.imageMode = imageMode;
  frameSettings_.extend = extend.value_or(1);
  frameSettings_.pictureMargins = margins;
}

const Bytes& Scene::picture() const { return backgroundPicture_.imageBytes(); }

// With no format the picture is encoded in its own way. Otherwise the text must parse as a GUID,
// which is passed to encodeImage, and text that does not parse gives empty bytes.
Bytes Scene::pictureBytes(std::optional<std::string_view> format) const {
  if (!format) return backgroundPicture_.encodeImage();
  const std::optional<GUID> guid = GuidFromText(*format);
  if (!guid) return {};
  return backgroundPicture_.encodeImage(*guid);
}

void Scene::repaint() {
  // The window is found through the root element, so a scene without a live root presents nothing.
  if (HWND window = ElementWindow(rootElementId_); window != nullptr) PresentWindow(window);
}

// Before create or after reset this reads as normal, whatever was stored last.
int Scene::hoverState() const { return rootElementId_ != 0 ? hoverState_ : control_state::kNormal; }

// Ignored before create, whereas replaceStateCallback sets the callback regardless.
void Scene::setStateCallback(BoundCallable callback) {
  if (rootElementId_ != 0) stateCallback_ = std::move(callback);
}

void Scene::setInputCallback(BoundCallable callback) {
  if (rootElementId_ != 0) inputCallback_ = std::move(callback);
}

void Scene::addNotificationHandler(int code, BoundCallable handler) {
  // Registers on the current window_; reset later removes every handler for that window from the
  // notification table.
  AddNotificationHandler(code, window_, std::move(handler));
}

// Acts as getter and setter in one. A value different from the current colour is stored and pushed
// to the background fill. Nullopt or the same value only returns the current colour.
Argb Scene::backgroundColour(std::optional<Argb> value) {
  if (value && *value != backgroundColour_) {
    backgroundColour_ = *value;
    backgroundPicture_.fillColour(*value);
  }
  return backgroundColour_;
}

void Scene::setCaptionCallback(BoundCallable callback) { captionCallback_ = std::move(callback); }

// An unknown type gives nullptr. That is why the move and disable helpers below check the result,
// and the position getters return 0 for it.
ImageButton* Scene::captionButton(int type) {
  switch (type) {
    case caption_button::kClose:
      return &closeButton_;
    case caption_button::kMaximise:
      return &maximiseButton_;
    case caption_button::kMinimise:
      return &minimiseButton_;
    case caption_button::kMenu:
      return &menuButton_;
    case caption_button::kSkin:
      return &skinButton_;
    default:
      return nullptr;
  }
}

void Scene::moveCaptionButton(int type, int left, int top) {
  if (ImageButton* button = captionButton(type)) button->move(left, top);
}

int Scene::captionButtonLeft(int type) {
  ImageButton* button = captionButton(type);
  return button != nullptr ? button->left() : 0;
}

int Scene::captionButtonTop(int type) {
  ImageButton* button = captionButton(type);
  return button != nullptr ? button->top() : 0;
}

void Scene::replaceStateCallback(BoundCallable callback) { stateCallback_ = std::move(callback); }

void Scene::fillBackground(Argb colour) { backgroundPicture_.fill(colour); }

void Scene::setTitle(std::string_view text) { title_.setText(text, Label::Repaint::Later); }

void Scene::disableCaptionButton(int type, int value) {
  if (ImageButton* button = captionButton(type)) button->disabled(value);
}

void Scene::callStateCallback(std::int32_t elementId, int state, std::int32_t a, std::int32_t b) const {
  // Callbacks are optional; nothing happens when none is set.
  if (stateCallback_) stateCallback_.invoke({elementId, state, a, b});
}

void Scene::callInputCallback(std::int32_t elementId, int code, std::int32_t a, std::int32_t b) const {
  if (inputCallback_) inputCallback_.invoke({elementId, code, a, b});
}

}  // namespace tvl
