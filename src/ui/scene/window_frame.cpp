/*
 * Holds the pure layout rules of the drawn frame. From FrameSettings and a window size they decide
 * the effective frame kind, whether the frame is layered, the shadow and background rectangles,
 * and the caption and title offsets. They also give each caption button's left edge. Scene calls
 * PlaceFrame when it builds the frame and again on each resize.
 */
#include "ui/scene/window_frame.h"

namespace tvl {
namespace {

// The built-in margin of 12 on every side, used unless a rounded frame carries a custom shadow.
constexpr FloatMargins kBuiltInShadowMargins = {kBuiltInShadowMargin, kBuiltInShadowMargin, kBuiltInShadowMargin,
                                                kBuiltInShadowMargin};

FloatRect Rect(float left, float top, float width, float height) { return {left, top, width, height}; }

// A non-layered rounded window gets a rounded region and a shadow hanging outside it. At 400×300
// the shadow sits at (-5,-4) with size 412×308, and the background fills 400×300. When layered,
// the shadow fills the window and the background sits inside, using custom insets or fixed
// offsets, which gives (6,5,386,290) at 400×300.
FramePlacement PlaceRounded(const FrameSettings& settings, float w, float h) {
  const bool custom = HasCustomShadow(settings);
  FramePlacement placement;
  // Only the rounded frame honours custom shadow margins; PlaceRightAngle always uses the built-in
  // ones.
  placement.shadowMargins = custom ? settings.shadowMargins : kBuiltInShadowMargins;
  if (!IsLayeredFrame(settings)) {
    placement.roundedRegion = true;
    placement.shadow = Rect(-5, -4, w + 12, h + 8);
    placement.background = Rect(0, 0, w, h);
    return placement;
  }
  placement.shadow = Rect(0, 0, w, h);
  if (custom) {
    const FrameInsets& insets = settings.backgroundInsets;
    placement.background = Rect(insets.left, insets.top, w - insets.widthReduction, h - insets.heightReduction);
  } else {
    placement.background = Rect(6, 5, w - 14, h - 10);
  }
  return placement;
}

// The layout after a resize differs from the built one by a pixel in places; both are kept exactly.
FramePlacement PlaceRightAngle(const FrameSettings& settings, float w, float h, FramePass pass) {
  const bool custom = HasCustomShadow(settings);
  const bool creating = pass == FramePass::Create;
  FramePlacement placement;
  placement.shadowMargins = kBuiltInShadowMargins;
  if (IsLayeredFrame(settings)) {
    // When layered at create without a custom shadow, the shadow is one pixel larger each way. At
    // 400×300 the background is (9,9,383,282) on create and (8,9,383,282) after a resize.
    placement.shadow = creating && !custom ? Rect(0, 0, w + 1, h + 1) : Rect(0, 0, w, h);
    placement.background = creating ? Rect(9, 9, w - 17, h - 18) : Rect(8, 9, w - 17, h - 18);
    return placement;
  }
  // Non-layered, the shadow overhangs the window by 8 on the left, top and right and by 9 at the
  // bottom. After a resize without a custom shadow the background shrinks by one pixel each way.
  placement.shadow = Rect(-8, -8, w + 16, h + 17);
  placement.background = !creating && !custom ? Rect(0, 0, w - 1, h - 1) : Rect(0, 0, w, h);
  return placement;
}

}  // namespace

// Kinds 0 and 1 pass through; every other value becomes kNoShadow.
int NormalFrameKind(int frameKind) {
  return frameKind == frame_kind::kRounded || frameKind == frame_kind::kRightAngle ? frameKind : frame_kind::kNoShadow;
}

bool IsLayeredFrame(const FrameSettings& settings) {
  // A no-shadow frame counts as layered even when settings.layered is 0, which matches how create
  // attaches it.
  return settings.layered == 1 || NormalFrameKind(settings.frameKind) == frame_kind::kNoShadow;
}

bool HasCustomShadow(const FrameSettings& settings) { return !settings.shadowPicture.empty(); }

FrameConstants FrameConstantsOf(const FrameSettings& settings) {
  const bool layered = IsLayeredFrame(settings);
  switch (NormalFrameKind(settings.frameKind)) {
    case frame_kind::kRounded:
      // The brace order is rightMargin, buttonTop, titleLeft, titleTop. A layered right-angle
      // frame, for example, puts close 42 in from the right and 10 down. A no-shadow frame is
      // always layered, so it has a single entry.
      return layered ? FrameConstants{41, 6, 8, 6} : FrameConstants{34, 2, 3, 3};
    case frame_kind::kRightAngle:
      return layered ? FrameConstants{42, 10, 12, 10} : FrameConstants{34, 2, 3, 3};
    default:
      return {45, 0, 3, 3};
  }
}

FramePlacement PlaceFrame(const FrameSettings& settings, int width, int height, FramePass pass) {
  const auto w = static_cast<float>(width);
  const auto h = static_cast<float>(height);
  switch (NormalFrameKind(settings.frameKind)) {
    case frame_kind::kRounded:
      return PlaceRounded(settings, w, h);
    case frame_kind::kRightAngle:
      return PlaceRightAngle(settings, w, h, pass);
    default:
      // With no shadow the background covers the whole window and no region is set.
      return {.shadow = std::nullopt, .background = Rect(0, 0, w, h), .shadowMargins = {}, .roundedRegion = false};
  }
}

bool ExtendsPicture(const FrameSettings& settings) {
  // Needs natural image mode, a nonzero extend and a non-empty picture.
  return settings.imageMode == static_cast<int>(ImageMode::Natural) && settings.extend != 0 &&
         !settings.picture.empty();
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
      // Unknown types fall through to the menu flag, which is also kMenu's own.
      return shown.menu;
  }
}

// Counts slots leftwards from width minus rightMargin. Close always has the rightmost slot, and
// maximise is one slot left whether or not close is shown. Each later type skips one more slot for
// every shown button from maximise on. With width 400, margin 34, slot 32 and maximise and
// minimise shown: close 366, maximise 334, minimise 302, and skin and menu both 270 when skin is
// not shown.
int CaptionButtonLeft(int type, const ButtonsShown& shown, int width, int rightMargin, int slotWidth) {
  int left = width - rightMargin;
  if (type == caption_button::kClose) return left;
  left -= slotWidth;
  if (type == caption_button::kMaximise) return left;
  if (shown.maximise != 0) left -= slotWidth;
  if (type == caption_button::kMinimise) return left;
  if (shown.minimise != 0) left -= slotWidth;
  if (type == caption_button::kSkin) return left;
  if (shown.skin != 0) left -= slotWidth;
  return left;
}

}  // namespace tvl
