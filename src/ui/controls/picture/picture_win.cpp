#include "ui/controls/picture/picture.h"

#include "base/user_interface.h"
#include "ui/controls/picture/extend_image.h"
#include "ui/controls/picture/gif_frames.h"
#include "ui/controls/picture/image_encoder.h"
#include "ui/controls/picture/window_timer.h"
#include "ui/runtime/drawing.h"
#include "ui/runtime/element_core.h"
#include "ui/runtime/element_table.h"
#include "ui/runtime/redraw.h"
#include "ui/runtime/window_tables.h"
#include "ui/runtime/whole_pixels.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

namespace tvl {
namespace {

namespace ev = element_event;

constexpr int kNoOpacity = 256;
constexpr int kFallbackPeriodMs = 150;
// A period of −1 asks for the longest one the system allows, so a paused timer practically never fires.
constexpr UINT kPausedPeriod = static_cast<UINT>(-1);
// Frame delays are in hundredths of a second.
constexpr std::int64_t kMsPerDelayUnit = 10;

// Set while a tick dispatches queued messages. A tick arriving inside that dispatch still advances and draws
// but does not dispatch again, so ticks slower than their period cannot nest without bound.
bool dispatchingForTick = false;

constexpr std::array<float, 25> IdentityMatrix() {
  std::array<float, 25> matrix{};
  for (std::size_t i = 0; i < 5; ++i) matrix[i * 5 + i] = 1.0f;
  return matrix;
}

// Row 4, column 4 of the 5 × 5 matrix scales alpha.
constexpr std::size_t kAlphaScale = 3 * 5 + 3;

UINT GifPeriod(const std::vector<int>& delays) {
  const std::int64_t period = delays.empty() ? 0 : delays.front() * kMsPerDelayUnit;
  if (period <= 9) return kFallbackPeriodMs;
  return static_cast<UINT>(std::min<std::int64_t>(period, USER_TIMER_MAXIMUM));
}

}  // namespace

Picture::Picture() : Control(control_events::kMouse, -1) {}

Picture::~Picture() { destroy(); }

std::int32_t Picture::onEvent(std::int32_t elementId, std::int32_t event, std::int32_t first, std::int32_t second) {
  if (event == ev::kClosing) {
    destroy();
    return 0;
  }
  const MouseStep step = fields_.press.follow(event);
  // The mouse callback hears of every button event and move first. A left press and a move pass on both
  // arguments of their event, the others the control kind and the first.
  if (const int code = MouseNotificationCode(event); code != 0) {
    const bool both = event == ev::kLeftDown || event == ev::kMouseMove;
    callMouseCallback(elementId, code, both ? first : control_kind::kPicture, both ? second : first);
  }
  switch (step) {
    case MouseStep::Enter: callStateCallback(elementId, control_state::kHover, second); break;
    case MouseStep::Leave: callStateCallback(elementId, control_state::kNormal, second); break;
    case MouseStep::Press: callStateCallback(elementId, control_state::kPressed, second); break;
    case MouseStep::Release: callStateCallback(elementId, control_state::kClicked, first); break;
    default: break;
  }
  RaiseMouseNotification(elementId, event, control_kind::kPicture, first, second);
  return 0;
}

void Picture::advanceFrame() {
  if (fields_.animating != 1) return;
  if (++fields_.frameIndex > static_cast<int>(fields_.frameDelays.size())) fields_.frameIndex = 1;
  drawFrame();
  if (dispatchingForTick) return;
  dispatchingForTick = true;
  // The dispatch may destroy this picture or the object itself; nothing of it is touched afterwards.
  Ui().dispatchPendingMessages();
  dispatchingForTick = false;
}

void Picture::startAnimation() {
  const UINT period = fields_.frameInterval == kGifOwnDelay ? GifPeriod(fields_.frameDelays)
                                                            : static_cast<UINT>(fields_.frameInterval);
  advanceFrame();
  // The messages dispatched while advancing may have destroyed the picture.
  if (elementId() == 0 || !fields_.timerCallable) return;
  SetWindowTimer(fields_.window, static_cast<UINT_PTR>(elementId()), period, fields_.timerCallable);
}

int Picture::animating(std::optional<int> value) {
  const int id = elementId();
  if (!value || *value == fields_.animating || id == 0) return fields_.animating;
  if (*value == 1) {
    if (!fields_.timerCallable) fields_.timerCallable = MakeBoundCallable(this, &Picture::advanceFrame);
    // A picture created without image bytes has no stored size; the GIF's own size serves then.
    std::optional<float> canvasWidth;
    std::optional<float> canvasHeight;
    if (fields_.width > 0) canvasWidth = static_cast<float>(fields_.width);
    if (fields_.height > 0) canvasHeight = static_cast<float>(fields_.height);
    if (!loadAnimation(canvasWidth, canvasHeight)) return fields_.animating;
    // The still image stays alive until the element shows the canvas instead.
    ReleasableImage still = std::move(fields_.stillImage);
    fields_.shownImage = fields_.canvas.get();
    fields_.frameIndex = 1;
    // A shown element gets the canvas from the first frame drawn; a hidden one must not keep the still image.
    if (!IsShown(id)) SetImage(id, fields_.shownImage);
    startAnimation();
  } else if (*value == 0) {
    stopHook();
    ReleasableImage still(ImageFromBytes(fields_.imageBytes));
    fields_.shownImage = still.get();
    SetImage(id, fields_.shownImage,
             {.nineSlice = fields_.margins,
              .imageAttributes = fields_.imageAttributes.get(),
              .imageMode = fields_.imageMode,
              .imageClipOn = fields_.clipOn,
              .imageClipRect = fields_.clipRect});
    fields_.stillImage = std::move(still);
    endAnimation();
  }
  return fields_.animating;
}

int Picture::create(const PictureCreateArgs& args) {
  if (elementId() != 0) return elementId();
  std::optional<float> width = args.placement.width;
  std::optional<float> height = args.placement.height;
  if (args.imageBytes) fields_.imageBytes.assign(args.imageBytes->begin(), args.imageBytes->end());
  fields_.frameInterval = args.frameInterval.value_or(kGifOwnDelay);

  if (args.animate == 1) {
    fields_.timerCallable = MakeBoundCallable(this, &Picture::advanceFrame);
    loadAnimation(width, height);
  }
  if (fields_.animating == 1) {
    fields_.shownImage = fields_.canvas.get();
  } else if (args.imageBytes) {
    if (args.extend != 0) {
      fields_.stillImage.reset(
          ExtendImage(WholePixels(width.value_or(0)), WholePixels(height.value_or(0)), fields_.imageBytes).release());
    } else {
      fields_.stillImage.reset(ImageFromBytes(fields_.imageBytes));
    }
    fields_.shownImage = fields_.stillImage.get();
    if (!width && fields_.shownImage != nullptr) width = static_cast<float>(ImageWidth(fields_.shownImage));
    if (!height && fields_.shownImage != nullptr) height = static_cast<float>(ImageHeight(fields_.shownImage));
  }
  if (args.imageBytes) {
    fields_.imageMode = args.imageMode;
    fields_.margins = args.margins;
    fields_.width = WholePixels(width.value_or(0));
    fields_.height = WholePixels(height.value_or(0));
  }

  fields_.colourMatrix = IdentityMatrix();
  Gdiplus::GpImageAttributes* attributes = nullptr;
  if (gdip::GdipCreateImageAttributes(&attributes) == Gdiplus::Ok) fields_.imageAttributes.reset(attributes);
  fields_.opacity = args.opacity.value_or(kNoOpacity);
  // An opacity given at creation is drawn from the start, not only after a later setOpacity.
  if (args.opacity && *args.opacity != kNoOpacity) applyOpacity(*args.opacity);

  const int id = createElement(args.placement, width.value_or(0), height.value_or(0), eventCallable());
  if (id == 0) {
    // Nothing of the failed creation stays; the tag, the owner's free value, is kept.
    releaseImages();
    fields_ = {};
    return 0;
  }
  fields_.window = ElementWindow(id);
  SetFillColour(id, args.fillColour);
  fields_.borderColour = args.borderColour.value_or(kNoBorder);
  fields_.borderFlag = args.borderColour ? 1 : 0;

  if (fields_.animating == 1) {
    fields_.frameIndex = 1;
    startAnimation();
  } else if (fields_.shownImage != nullptr) {
    SetImage(id, fields_.shownImage,
             {.nineSlice = fields_.margins,
              .imageAttributes = fields_.imageAttributes.get(),
              .imageMode = fields_.imageMode,
              .borderColour = fields_.borderColour});
  }

  // Dispatching for the first frame may have destroyed the picture already; the core ignores a gone id.
  fields_.mouseTransparent = args.mouseTransparent.value_or(0);
  if (fields_.mouseTransparent == 1) SetMouseTransparent(elementId(), 1);
  SetVisible(elementId(), args.visible.value_or(1));
  return elementId();
}

void Picture::pauseAnimation() {
  if (elementId() == 0 || !fields_.timerCallable) return;
  SetWindowTimer(fields_.window, static_cast<UINT_PTR>(elementId()), kPausedPeriod, fields_.timerCallable);
}

void Picture::resumeAnimation() {
  if (elementId() == 0 || !fields_.timerCallable) return;
  const int period = fields_.frameInterval == kGifOwnDelay ? kFallbackPeriodMs : fields_.frameInterval;
  SetWindowTimer(fields_.window, static_cast<UINT_PTR>(elementId()), static_cast<UINT>(period),
                 fields_.timerCallable);
}

void Picture::destroy() {
  if (const int id = elementId(); id != 0) {
    SetVisible(id, 0);
    if (fields_.animating == 1) stopHook();
    // The timer id is the element id, which this picture forgets now; left armed it would tick forever.
    KillWindowTimer(fields_.window, static_cast<UINT_PTR>(id));
    // Hidden first, so taking the image and its attributes away does not repaint.
    SetImage(id, nullptr, {.imageAttributes = static_cast<Gdiplus::GpImageAttributes*>(nullptr), .force = true});
  }
  releaseElement(Owned::Nothing);
  releaseImages();
  fields_ = {};
}

void Picture::drawFrame() {
  const int id = elementId();
  if (!IsShown(id) || !fields_.source || !fields_.canvasGraphics) return;
  SelectTimeFrame(fields_.source.get(), fields_.frameIndex - 1);
  gdip::GdipGraphicsClear(fields_.canvasGraphics.get(), kTransparent);
  // The element applies the image attributes when it paints the canvas; applying them here too would fade the
  // frames twice.
  DrawImagePart(fields_.canvasGraphics.get(), fields_.source.get(),
                {0, 0, static_cast<float>(fields_.width), static_cast<float>(fields_.height)},
                {0, 0, static_cast<float>(fields_.sourceWidth), static_cast<float>(fields_.sourceHeight)});
  SetImage(id, fields_.canvas.get(),
           {.nineSlice = fields_.margins,
            .imageAttributes = fields_.imageAttributes.get(),
            .imageMode = fields_.imageMode,
            .force = true,
            .borderColour = fields_.borderFlag == 1 ? fields_.borderColour : kNoBorder,
            .imageClipOn = fields_.clipOn,
            .imageClipRect = fields_.clipRect});
}

void Picture::setStateCallback(BoundCallable callback) {
  if (hasElement()) fields_.stateCallback = std::move(callback);
}

void Picture::setMouseCallback(BoundCallable callback) {
  if (hasElement()) fields_.mouseCallback = std::move(callback);
}

Argb Picture::fillColour(std::optional<Argb> value) {
  if (!hasElement()) return 0;
  if (value) SetFillColour(elementId(), *value);
  return GetFillColour(elementId());
}

void Picture::setImage(ByteView bytes, int imageMode, FloatMargins margins, int extend) {
  const int id = elementId();
  if (FindElement(id) == 0) return;
  if (std::equal(bytes.begin(), bytes.end(), fields_.imageBytes.begin(), fields_.imageBytes.end())) return;
  fields_.imageBytes.assign(bytes.begin(), bytes.end());
  ReleasableImage image;
  if (extend != 0) {
    image.reset(ExtendImage(WholePixels(GetWidth(id)), WholePixels(GetHeight(id)), bytes).release());
  } else {
    image.reset(ImageFromBytes(bytes));
  }
  fields_.imageMode = imageMode;
  fields_.margins = margins;
  SetImage(id, image.get(),
           {.nineSlice = margins, .imageAttributes = fields_.imageAttributes.get(), .imageMode = imageMode});
  // Only now that the element shows the new image may the old one, or the animation's canvas, go.
  fields_.shownImage = image.get();
  std::swap(fields_.stillImage, image);
  endAnimation();
}

void Picture::setImageMode(int imageMode) {
  fields_.imageMode = imageMode;
  // The image object is the same, so the change only shows when forced.
  SetImage(elementId(), fields_.shownImage, {.imageMode = imageMode, .force = true});
}

void Picture::setOpacity(int value) {
  Gdiplus::GpImageAttributes* attributes = applyOpacity(value);
  // The attributes object is the same one, changed in place: only a forced hand-over repaints with it.
  SetImage(elementId(), fields_.shownImage, {.imageAttributes = attributes, .force = true});
}

Gdiplus::GpImageAttributes* Picture::applyOpacity(int value) {
  fields_.opacity = std::clamp(value, 0, 255);
  fields_.colourMatrix[kAlphaScale] = static_cast<float>(fields_.opacity) / 255.0f;
  Gdiplus::GpImageAttributes* attributes = fields_.imageAttributes.get();
  if (attributes == nullptr) return nullptr;
  Gdiplus::ColorMatrix matrix{};
  std::copy(fields_.colourMatrix.begin(), fields_.colourMatrix.end(), &matrix.m[0][0]);
  gdip::GdipSetImageAttributesColorMatrix(attributes, Gdiplus::ColorAdjustTypeDefault, TRUE, &matrix, nullptr,
                                          Gdiplus::ColorMatrixFlagsDefault);
  return attributes;
}

void Picture::setImageObject(Gdiplus::GpImage* image, FloatMargins margins) {
  if (image == nullptr) return;
  fields_.margins = margins;
  if (image == fields_.shownImage) {
    SetImage(elementId(), image, {.nineSlice = margins, .force = true});
    return;
  }
  SetImage(elementId(), image, {.nineSlice = margins});
  fields_.shownImage = image;
  // The caller keeps its image; what this picture owned is no longer shown and can go.
  fields_.stillImage.reset();
  endAnimation();
}

BoundCallable Picture::eventCallable() { return MakeBoundCallable(this, &Picture::onEvent); }

void Picture::refresh() {
  if (IsShown(elementId())) Redraw(FindElement(elementId()));
}

void Picture::setMouseTransparent(int value) {
  fields_.mouseTransparent = value;
  SetMouseTransparent(elementId(), value);
}

void Picture::setClip(FloatRect rect, int enabled) {
  fields_.clipRect = rect;
  fields_.clipOn = enabled;
  // Forced, the hand-over of the clip to the same image is also the refresh.
  SetImage(elementId(), fields_.shownImage,
           {.force = true, .imageClipOn = enabled, .imageClipRect = rect});
}

void Picture::fill(Argb colour) {
  const int id = elementId();
  if (FindElement(id) == 0) return;
  const float width = GetWidth(id);
  const float height = GetHeight(id);
  if (fields_.shownImage == nullptr) {
    GdipBitmap bitmap = CreateBitmap(WholePixels(width), WholePixels(height));
    if (!bitmap) return;
    fields_.stillImage.reset(bitmap.release());
    fields_.shownImage = fields_.stillImage.get();
  }
  {
    GdipGraphics graphics = GraphicsOf(fields_.shownImage);
    GdipBrush brush = CreateSolidBrush(colour);
    FillRect(graphics.get(), brush.get(), {0, 0, width, height});
  }
  SetImage(id, fields_.shownImage, {.force = true});
}

Bytes Picture::encodeImage(std::optional<GUID> format) const {
  return EncodeImage(fields_.shownImage, format.value_or(kImageFormatPng));
}

bool Picture::loadAnimation(std::optional<float>& width, std::optional<float>& height) {
  ReleasableImage source(ImageFromBytes(fields_.imageBytes));
  const int frameCount = TimeFrameCount(source.get());
  if (frameCount < 2) {
    // Not an animation: with fewer than two frames the picture stays still.
    fields_.animating = 0;
    return false;
  }
  std::vector<int> delays = FrameDelays(source.get());
  const int sourceWidth = ImageWidth(source.get());
  const int sourceHeight = ImageHeight(source.get());
  if (!width) width = static_cast<float>(sourceWidth);
  if (!height) height = static_cast<float>(sourceHeight);
  GdipBitmap canvas = CreateBitmap(WholePixels(*width), WholePixels(*height));
  GdipGraphics graphics = GraphicsOf(canvas.get());
  // Without a canvas no frame could ever be shown; the picture then stays still.
  if (!graphics) return false;

  fields_.source = std::move(source);
  fields_.frameCount = frameCount;
  fields_.frameDelays = std::move(delays);
  fields_.sourceWidth = sourceWidth;
  fields_.sourceHeight = sourceHeight;
  fields_.width = WholePixels(*width);
  fields_.height = WholePixels(*height);
  fields_.canvas = std::move(canvas);
  fields_.canvasGraphics = std::move(graphics);
  fields_.animating = 1;
  return true;
}

void Picture::endAnimation() {
  fields_.canvasGraphics.reset();
  fields_.canvas.reset();
  fields_.source.reset();
  fields_.frameDelays.clear();
  fields_.animating = 0;
}

void Picture::releaseImages() {
  endAnimation();
  fields_.stillImage.reset();
  fields_.shownImage = nullptr;
  fields_.imageAttributes.reset();
}

void Picture::callStateCallback(std::int32_t elementId, int state, std::int32_t argument) const {
  fields_.stateCallback.invoke({elementId, state, control_kind::kPicture, argument});
}

void Picture::callMouseCallback(std::int32_t elementId, int code, std::int32_t a, std::int32_t b) const {
  fields_.mouseCallback.invoke({elementId, code, a, b});
}

}  // namespace tvl
