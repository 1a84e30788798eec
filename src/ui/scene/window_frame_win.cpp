// Building the frame of a scene's window and laying it out again after a resize.

#include "ui/scene/scene.h"
#include "ui/scene/window_frame.h"

#include "base/codepage.h"
#include "ui/controls/picture/extend_image.h"
#include "ui/runtime/skin_pack.h"
#include "ui/runtime/ui_default_font.h"
#include "ui/runtime/window_tables.h"
#include "ui/window/window_binding.h"

#include <windows.h>

#include <string>

namespace tvl {
namespace {

constexpr Argb kShadowedBackground = 0xFF3BA4DD;
constexpr Argb kTransparentBackground = 0x003BA4DD;
constexpr Argb kDefaultTitleColour = 0xFF000000;
constexpr int kNoOpacity = 256;
constexpr float kTitleHeight = 22;
constexpr int kTitleGap = 10;
constexpr int kEllipsisTrimming = 3;
constexpr int kNoWrapNoClip = 0x5000;

struct CaptionSkin {
  int type;
  const char16_t* name;  // the state number follows
};

// In the order the buttons are made, which is also the order of the caption button table.
constexpr CaptionSkin kCaptionSkins[] = {{caption_button::kClose, u"关闭按钮_VadidadUZ_资源_"},
                                         {caption_button::kMaximise, u"最大化_VadidadUZ_资源_"},
                                         {caption_button::kMinimise, u"最小化_VadidadUZ_资源_"},
                                         {caption_button::kSkin, u"皮肤_VadidadUZ_资源_"},
                                         {caption_button::kMenu, u"菜单_VadidadUZ_资源_"}};

Bytes SkinImage(const char16_t* name, char16_t state = 0) {
  std::u16string fullName(name);
  if (state != 0) fullName += state;
  return SkinPack().GetResource(Cp936FromUtf16(fullName));
}

Bytes BuiltInShadow(int frameKind) {
  return SkinImage(frameKind == frame_kind::kRounded ? u"圆角矩形_阴影_外形框_VadidadUZ_资源"
                                                     : u"直角矩形_阴影_外形框_VadidadUZ_资源");
}

SIZE WindowSize(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

int& ShownFlag(ButtonsShown& shown, int type) {
  switch (type) {
    case caption_button::kClose:
      return shown.close;
    case caption_button::kMaximise:
      return shown.maximise;
    case caption_button::kMinimise:
      return shown.minimise;
    case caption_button::kSkin:
      return shown.skin;
    default:
      return shown.menu;
  }
}

// The picture is shown at natural size, extended to the whole window.
bool ExtendsPicture(const FrameSettings& settings) {
  return settings.imageMode == static_cast<int>(ImageMode::Natural) && settings.extend != 0 &&
         !settings.picture.empty();
}

bool NonEmpty(const std::optional<ByteView>& bytes) { return bytes && !bytes->empty(); }

Bytes Copy(const std::optional<ByteView>& bytes) { return bytes ? Bytes(bytes->begin(), bytes->end()) : Bytes(); }

}  // namespace

void SetRoundedRegion(WindowHandle window, int ellipseWidth, int ellipseHeight) {
  const SIZE size = WindowSize(window);
  HRGN region = ::CreateRoundRectRgn(0, 0, size.cx + 1, size.cy + 1, ellipseWidth, ellipseHeight);
  if (region == nullptr) return;
  // On success the window owns the region; only a refused one is still ours to delete.
  if (::SetWindowRgn(window, region, FALSE) == 0) ::DeleteObject(region);
}

int Scene::create(const SceneCreateArgs& args) {
  if (rootElementId_ != 0) return rootElementId_;
  // Attaching something that is not a window would put a root element without a window into the table.
  if (args.window == nullptr || !::IsWindow(args.window)) return 0;

  const int frameKind = NormalFrameKind(args.frameKind.value_or(frame_kind::kRounded));
  const int layered = args.layered.value_or(0) == 1 || frameKind == frame_kind::kNoShadow ? 1 : 0;
  window_ = args.window;
  rootElementId_ = AttachWindow(window_, layered == 1 ? Layered::Yes : Layered::No);
  SetFixedSize(window_, args.fixedSize.value_or(0));

  listenToRoot();

  const SIZE size = WindowSize(window_);
  drag_ = args.drag.value_or(1);
  frameKind_ = frameKind;
  if (args.backgroundColour) {
    backgroundColour_ = *args.backgroundColour;
  } else {
    backgroundColour_ =
        NonEmpty(args.picture) && frameKind != frame_kind::kNoShadow ? kShadowedBackground : kTransparentBackground;
  }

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
  buttonSlotWidth_ = kCaptionSlotWidth;

  if (ExtendsPicture(frameSettings_)) backgroundImage_ = ExtendImage(size.cx, size.cy, frameSettings_.picture);

  const FramePlacement placement = PlaceFrame(frameSettings_, size.cx, size.cy, FramePass::Create);
  if (placement.roundedRegion) SetRoundedRegion(window_, kRoundedRegionEllipse, kRoundedRegionEllipse);
  buildShadowAndBackground(placement, args.picture);
  if (backgroundImage_) backgroundPicture_.setImageObject(backgroundImage_.get(), frameSettings_.pictureMargins);

  int titleWidth = size.cx - kTitleGap;
  if (args.captionButtons.value_or(0) >= caption_button::kClose) {
    titleWidth = buildCaptionButtons(*args.captionButtons, size.cx);
  }
  if (args.title && !args.title->empty()) buildTitle(args, titleWidth);

  AddMinimisedEntry(window_, 0);
  return rootElementId_;
}

void Scene::buildShadowAndBackground(const FramePlacement& placement, const std::optional<ByteView>& picture) {
  const FloatRect& back = placement.background;
  backgroundPicture_.create({.parent = rootElementId_,
                             .left = back.left,
                             .top = back.top,
                             .width = back.width,
                             .height = back.height,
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
  const bool roundedLayered = frameSettings_.frameKind == frame_kind::kRounded && IsLayeredFrame(frameSettings_);
  const FloatRect& rect = *placement.shadow;
  shadowPicture_.create({.parent = rootElementId_,
                         .left = rect.left,
                         .top = rect.top,
                         .width = rect.width,
                         .height = rect.height,
                         .imageBytes = ByteView(shadow),
                         .margins = placement.shadowMargins,
                         .imageMode = static_cast<int>(ImageMode::Stretch),
                         .opacity = roundedLayered ? std::optional<int>(kNoOpacity) : std::nullopt,
                         .mouseTransparent = 1,
                         .visible = 1});
}

int Scene::buildCaptionButtons(int buttons, int width) {
  const FrameConstants constants = FrameConstantsOf(frameSettings_);
  int titleWidth = width - kTitleGap;
  for (const CaptionSkin& skin : kCaptionSkins) {
    if ((buttons & skin.type) == 0) continue;
    const int left = CaptionButtonLeft(skin.type, buttonsShown_, width, constants.rightMargin, buttonSlotWidth_);
    const Bytes normal = SkinImage(skin.name, u'1');
    const Bytes hover = SkinImage(skin.name, u'2');
    const Bytes pressed = SkinImage(skin.name, u'3');
    captionButton(skin.type)->create({.parent = rootElementId_,
                                      .left = static_cast<float>(left),
                                      .top = static_cast<float>(constants.buttonTop),
                                      .normalImage = normal,
                                      .hoverImage = ByteView(hover),
                                      .pressedImage = ByteView(pressed),
                                      .visible = true});
    ShownFlag(buttonsShown_, skin.type) = 1;
    titleWidth = left - constants.titleLeft - kTitleGap;
  }
  for (std::size_t i = 0; i < captionButtonTable_.size(); ++i) {
    const int type = kCaptionSkins[i].type;
    ImageButton* button = captionButton(type);
    captionButtonTable_[i] = {button->elementId(), type};
    if (button->elementId() != 0) button->setClickCallback(captionDispatcher_);
  }
  return titleWidth;
}

void Scene::buildTitle(const SceneCreateArgs& args, int width) {
  const FrameConstants constants = FrameConstantsOf(frameSettings_);
  title_.create({.parent = rootElementId_,
                 .left = static_cast<float>(constants.titleLeft),
                 .top = static_cast<float>(constants.titleTop),
                 .width = static_cast<float>(width),
                 .height = kTitleHeight,
                 .text = *args.title,
                 .fontName = UiDefaultFontName(),
                 .textColour = args.titleColour.value_or(kDefaultTitleColour),
                 .trimming = kEllipsisTrimming,
                 .formatFlags = kNoWrapNoClip,
                 .mouseTransparent = 1,
                 .visible = 1});
}

void Scene::relayout() {
  if (rootElementId_ == 0) return;
  const SIZE size = WindowSize(window_);
  if (ExtendsPicture(frameSettings_)) extendBackground(size.cx, size.cy);

  const FramePlacement placement = PlaceFrame(frameSettings_, size.cx, size.cy, FramePass::Relayout);
  if (placement.roundedRegion) SetRoundedRegion(window_, kRoundedRegionEllipse, kRoundedRegionEllipse);
  if (placement.shadow) {
    const FloatRect& rect = *placement.shadow;
    shadowPicture_.move(static_cast<int>(rect.left), static_cast<int>(rect.top), static_cast<int>(rect.width),
                        static_cast<int>(rect.height));
  }
  const FloatRect& back = placement.background;
  backgroundPicture_.move(static_cast<int>(back.left), static_cast<int>(back.top), static_cast<int>(back.width),
                          static_cast<int>(back.height));
  placeCaptionButtons(size.cx);
}

void Scene::extendBackground(int width, int height) {
  GdipBitmap image = ExtendImage(width, height, frameSettings_.picture);
  if (image) backgroundPicture_.setImageObject(image.get(), frameSettings_.pictureMargins);
  // The picture showed the old image until now; with no new one it must keep showing it.
  if (image || backgroundPicture_.imageObject() != backgroundImage_.get()) backgroundImage_ = std::move(image);
}

void Scene::placeCaptionButtons(int width) {
  const FrameConstants constants = FrameConstantsOf(frameSettings_);
  for (const CaptionSkin& skin : kCaptionSkins) {
    ImageButton* button = captionButton(skin.type);
    if (button->elementId() == 0) continue;
    button->move(CaptionButtonLeft(skin.type, buttonsShown_, width, constants.rightMargin, buttonSlotWidth_),
                 constants.buttonTop);
  }
}

}  // namespace tvl
