#include "ui/controls/image_button/image_button.h"

#include "ui/runtime/drawing.h"
#include "ui/runtime/element_core.h"
#include "ui/runtime/element_table.h"
#include "ui/runtime/window_tables.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tvl {
namespace {

namespace ev = element_event;
namespace wn = window_notification;

constexpr int kKind = control_kind::kImageButton;

Gdiplus::GpImage* Decode(const std::optional<ByteView>& bytes) { return bytes ? ImageFromBytes(*bytes) : nullptr; }

int deferrals = 0;

// The buttons that keep encoded images, each once.
std::vector<ImageButton*>& ButtonsKeepingImages() {
  static std::vector<ImageButton*> buttons;
  return buttons;
}

}  // namespace

DeferredButtonImages::DeferredButtonImages() { ++deferrals; }

DeferredButtonImages::~DeferredButtonImages() { --deferrals; }

void DecodeDeferredButtonImages() {
  // Each button leaves the list as it decodes.
  while (!ButtonsKeepingImages().empty()) ButtonsKeepingImages().back()->decodeKeptImages();
}

ImageButton::ImageButton() : Control(control_events::kMouseAndStops) {}

ImageButton::~ImageButton() {
  forgetKeptImages();
  DestroyOrForget(*this, images_);
}

std::int32_t ImageButton::onEvent(int elementId, int event, std::int32_t first, std::int32_t second) {
  if (event == ev::kClosing) {
    destroy();
    return 0;
  }
  const int element = this->elementId();
  if (element == 0 || disabled_ != 0) return 0;
  const MouseStep step = press_.follow(event);
  // A double click looks like the release before it. Moved, mouse move and wheel reach the button and change
  // nothing.
  ShowStateImage(step == MouseStep::DoubleClick ? MouseStep::Release : step,
                 [this](int state) { return image(static_cast<State>(state)); },
                 [this](Gdiplus::GpImage* shown) { show(shown); });
  switch (step) {
    case MouseStep::Enter: callState(element, control_state::kHover); break;
    case MouseStep::Leave: callState(element, control_state::kNormal); break;
    case MouseStep::Press:
    case MouseStep::DoubleClick: callState(element, control_state::kPressed); break;
    // A release over the button is its click, whichever element the press went to: the click callback hears it.
    default: break;
  }
  // Each button notification goes to the click callback, then to the window; only the click itself names no kind.
  if (const int code = MouseNotificationCode(event); code != 0 && code != wn::kMouseMove) {
    callClick(element, code, code == wn::kLeftUp ? 0 : kKind);
    notify(element, code);
  }
  return 0;
}

int ImageButton::create(const ImageButtonCreateArgs& args) {
  if (elementId() != 0) return elementId();
  images_[kNormal].reset(ImageFromBytes(args.normalImage));
  const float width = args.placement.width.value_or(static_cast<float>(ImageWidth(image(kNormal))));
  const float height = args.placement.height.value_or(static_cast<float>(ImageHeight(image(kNormal))));
  margins_ = args.margins;
  decodeOptionalImages(args.hoverImage, args.pressedImage, args.disabledImage);

  const int id = createElement(args.placement, width, height, eventCallable());
  if (id == 0) {
    // Nothing would ever release them otherwise, and the next create would decode them again.
    for (ReleasableImage& image : images_) image.reset();
    forgetKeptImages();
    return 0;
  }
  show(disabled_ != 0 ? imageOrNormal(kDisabled) : image(kNormal));
  SetUnavailable(id, disabled_);
  if (args.visible.value_or(true)) SetVisible(id, 1);
  return id;
}

void ImageButton::setImages(const ImageButtonSetImagesArgs& args) {
  if (elementId() == 0) return;
  // The element may be showing any of the old images: they are released only once it shows the new normal one.
  std::array<ReleasableImage, 4> previous = std::move(images_);
  images_[kNormal].reset(ImageFromBytes(args.normalImage));
  margins_ = args.margins;
  decodeOptionalImages(args.hoverImage, args.pressedImage, args.disabledImage);
  SetImage(elementId(), image(kNormal), {.nineSlice = margins_, .force = args.repaintNow});
}

bool ImageButton::visible(std::optional<bool> value) {
  if (!value) return IsShown(elementId());
  if (*value != IsShown(elementId())) SetVisible(elementId(), *value ? 1 : 0);
  return *value;
}

void ImageButton::move(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                       std::optional<int> height) {
  if (elementId() == 0) return;
  Control::move(left, top, width, height);
  SetImage(elementId(), image(kNormal), {.nineSlice = margins_, .force = true});
}

void ImageButton::destroy() {
  if (elementId() == 0) return;
  releaseElement(Owned::Image);
  for (ReleasableImage& image : images_) image.reset();
  forgetKeptImages();
  disabled_ = 0;
  press_ = {};
  stateCallback_ = {};
  clickCallback_ = {};
}

int ImageButton::disabled(std::optional<int> value) {
  if (!value || *value == disabled_) return disabled_;
  disabled_ = *value;
  SetUnavailable(elementId(), disabled_);
  // Before create the value is only kept: create shows it.
  // Enabling shows the normal image even under the mouse; the margins stay as they are.
  if (elementId() != 0) SetImage(elementId(), disabled_ != 0 ? imageOrNormal(kDisabled) : image(kNormal));
  return disabled_;
}

void ImageButton::setStateCallback(BoundCallable callable) {
  if (elementId() != 0) stateCallback_ = std::move(callable);
}

void ImageButton::setClickCallback(BoundCallable callable) {
  if (elementId() != 0) clickCallback_ = std::move(callable);
}

BoundCallable ImageButton::eventCallable() { return MakeBoundCallable(this, &ImageButton::onEvent); }

Gdiplus::GpImage* ImageButton::image(State state) {
  if (!kept_[state].empty()) decodeKeptImages();
  return images_[state].get();
}

Gdiplus::GpImage* ImageButton::imageOrNormal(State state) {
  return image(state) != nullptr ? image(state) : image(kNormal);
}

void ImageButton::decodeOptionalImages(const std::optional<ByteView>& hover, const std::optional<ByteView>& pressed,
                                       const std::optional<ByteView>& disabled) {
  forgetKeptImages();
  if (deferrals == 0) {
    images_[kHover].reset(Decode(hover));
    images_[kPressed].reset(Decode(pressed));
    images_[kDisabled].reset(Decode(disabled));
    return;
  }
  bool keeping = false;
  for (auto [state, bytes] :
       {std::pair{kHover, &hover}, std::pair{kPressed, &pressed}, std::pair{kDisabled, &disabled}}) {
    images_[state].reset();
    if (*bytes && !(*bytes)->empty()) {
      kept_[state].assign((*bytes)->begin(), (*bytes)->end());
      keeping = true;
    }
  }
  if (keeping) ButtonsKeepingImages().push_back(this);
}

void ImageButton::decodeKeptImages() {
  std::array<Bytes, 4> kept = std::move(kept_);
  forgetKeptImages();
  for (State state : {kHover, kPressed, kDisabled}) {
    if (!kept[state].empty()) images_[state].reset(ImageFromBytes(kept[state]));
  }
}

void ImageButton::forgetKeptImages() {
  for (Bytes& bytes : kept_) Bytes().swap(bytes);
  std::vector<ImageButton*>& buttons = ButtonsKeepingImages();
  buttons.erase(std::remove(buttons.begin(), buttons.end(), this), buttons.end());
}

void ImageButton::show(Gdiplus::GpImage* image) { SetImage(elementId(), image, {.nineSlice = margins_}); }

// Each call checks that the button is still the one the event was for: an earlier callback may have destroyed
// it, and a destroyed button tells nobody anything.
void ImageButton::callState(int element, int code) {
  if (elementId() != element || !stateCallback_) return;
  stateCallback_.invoke({element, code, kKind});
}

void ImageButton::callClick(int element, int code, int third) {
  if (elementId() != element || !clickCallback_) return;
  clickCallback_.invoke({element, code, third});
}

void ImageButton::notify(int element, int code) {
  if (elementId() != element) return;
  RaiseWindowNotification(element, code, kKind, 0);
}

}  // namespace tvl
