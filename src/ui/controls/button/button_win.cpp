#include "ui/controls/button/button.h"

#include "base/codepage.h"
#include "ui/controls/button/image_strip.h"
#include "ui/runtime/drawing.h"
#include "ui/runtime/element_table.h"
#include "ui/runtime/redraw.h"
#include "ui/runtime/skin_pack.h"
#include "ui/runtime/ui_default_font.h"
#include "ui/runtime/window_tables.h"
#include "ui/controls/label/text_style.h"

#include <cmath>
#include <utility>

namespace tvl {
namespace {

namespace ev = element_event;

constexpr Argb kDisabledTextColour = 0xFF808080;

constexpr FloatMargins Margins(float all) { return {all, all, all, all}; }

// The skin strips of the ready-made looks: how many frames each holds and how wide they are (absent: the strip's
// width shared out). The first four frames are the normal, hover, pressed and disabled images.
struct StripStyle {
  const char16_t* resource;
  int frameCount;
  std::optional<int> frameWidth;
  FloatMargins margins;
};

const StripStyle* FindStripStyle(int style) {
  static const StripStyle kStrips[] = {
      {u"按钮样式_2_VadidadUZ_资源", 5, std::nullopt, Margins(5)},
      {u"按钮样式_3_VadidadUZ_资源", 4, std::nullopt, Margins(5)},
      {u"按钮样式_4_VadidadUZ_资源", 4, 100, Margins(0)},
  };
  if (style < button_style::kStrip2 || style > button_style::kStrip4) return nullptr;
  return &kStrips[style - button_style::kStrip2];
}

const std::string& DefaultImageName(int state) {
  static const std::string kNames[] = {Cp936FromUtf16(u"按钮_VadidadUZ_资源_1"),
                                       Cp936FromUtf16(u"按钮_VadidadUZ_资源_2"),
                                       Cp936FromUtf16(u"按钮_VadidadUZ_资源_3")};
  return kNames[state];
}

}  // namespace

Button::Button() : Control(control_events::kMouseAndStops) {}

Button::~Button() {
  DestroyOrForget(*this, fields_.images, fields_.style.font, fields_.style.textBrush, fields_.style.stringFormat);
}

std::int32_t Button::onEvent(std::int32_t elementId, std::int32_t event, std::int32_t first, std::int32_t second) {
  if (event == ev::kClosing) {
    destroy();
    return 0;
  }
  if (this->elementId() == 0 || fields_.disabled != 0) return 0;
  const MouseStep step = fields_.press.follow(event);
  ShowStateImage(step, [this](int state) { return image(static_cast<Slot>(state)); },
                 [this](Gdiplus::GpImage* shown) { show(shown); });
  // The click counts wherever the press began.
  switch (step) {
    case MouseStep::Enter: callStateCallback(elementId, control_state::kHover, second); break;
    case MouseStep::Leave: break;  // calls nobody
    case MouseStep::Press: callStateCallback(elementId, control_state::kPressed, first); break;
    case MouseStep::Release: callStateCallback(elementId, control_state::kClicked, first); break;
    case MouseStep::DoubleClick: callStateCallback(elementId, control_state::kPressed, second); break;
    default: break;
  }
  RaiseMouseNotification(elementId, event, control_kind::kButton, first, second);
  return 0;
}

int Button::create(const ButtonCreateArgs& args) {
  if (elementId() != 0) return elementId();
  const int id = createElement(args.placement, eventCallable());
  if (id == 0) return 0;

  if (args.style == button_style::kCustom) {
    fields_.customStyle = 1;
    if (args.normalImage) loadImages(*args.normalImage, args.hoverImage, args.pressedImage, args.disabledImage);
    fields_.margins = args.margins.value_or(FloatMargins{});
  } else {
    loadStyle(args.style);
  }

  show(image(kNormalImage));

  fields_.style.create(args.textStyle.withDefaults(kButtonTextDefaults));
  SetText(id, args.text, fields_.style.options());
  SetVisible(id, args.visible.value_or(1));
  return id;
}

void Button::destroy() {
  releaseElement(Owned::ImageAndText);
  fields_ = {};
}

void Button::setRect(const FloatRect& rect) { SetRect(elementId(), rect); }

FloatRect Button::rect() const { return GetRect(elementId()); }

int Button::state() const { return hasElement() ? fields_.press.state() : control_state::kNormal; }

void Button::setStateCallback(BoundCallable callback) {
  if (hasElement()) fields_.stateCallback = std::move(callback);
}

void Button::setAlignment(std::optional<int> horizontal, std::optional<int> vertical) {
  SetElementAlignment(elementId(), fields_.style.stringFormat, fields_.style.formatFlags, horizontal, vertical);
}

int Button::disabled(std::optional<int> value) {
  if (!value || !hasElement()) return fields_.disabled;
  // Held as 0 or 1: disabling twice in different words must not save the grey as the colour to come back to.
  const int wanted = *value != 0 ? 1 : 0;
  if (wanted == fields_.disabled) return fields_.disabled;
  fields_.disabled = wanted;
  SetUnavailable(elementId(), wanted);
  if (wanted != 0) {
    fields_.savedTextColour = fields_.style.textColour;
    showLook();
  } else {
    show(image(kNormalImage));
    restyle({.textColour = fields_.savedTextColour});
  }
  return fields_.disabled;
}

std::string Button::text() const { return GetText(elementId()); }

void Button::setText(std::string_view text) { SetText(elementId(), text); }

void Button::restyle(const TextRestyleArgs& args) {
  const int id = elementId();
  if (!hasElement()) return;
  const auto oldFontAndBrush = fields_.style.restyle(args);
  SetText(id, args.text ? *args.text : GetText(id), fields_.style.options());
}

void Button::setStyle(int style) {
  if (!hasElement()) return;
  // The replaced images live until the element shows one of the new ones.
  StateImages previous;
  if (style != button_style::kCustom) {
    previous = loadStyle(style);
    fields_.customStyle = 0;
  }
  showLook();
}

int Button::setImages(ByteView normalImage, std::optional<ByteView> hoverImage, std::optional<ByteView> pressedImage,
                      std::optional<ByteView> disabledImage, std::optional<FloatMargins> margins) {
  if (!hasElement()) return 0;
  std::optional<StateImages> previous = loadImages(normalImage, hoverImage, pressedImage, disabledImage);
  if (!previous) return 0;
  fields_.customStyle = 1;
  if (margins) fields_.margins = *margins;
  showLook();
  return 1;
}

BoundCallable Button::eventCallable() { return MakeBoundCallable(this, &Button::onEvent); }

Gdiplus::GpImage* Button::imageOrNormal(Slot slot) const {
  return image(slot) != nullptr ? image(slot) : image(kNormalImage);
}

void Button::show(Gdiplus::GpImage* shown) {
  const Element* record = FindElementRecord(elementId());
  if (record == nullptr) return;
  // The core ignores new margins for the image it already has unless forced.
  const bool marginsOnly = record->image == shown && record->nineSlice != fields_.margins;
  SetImage(elementId(), shown, {.nineSlice = fields_.margins, .force = marginsOnly});
}

Button::StateImages Button::loadStyle(int style) {
  StateImages loaded;
  FloatMargins margins;
  if (style == button_style::kDefault || style == button_style::kDefaultAlike) {
    // Disabled has no image of its own: the normal image stands in for it.
    for (std::size_t k = 0; k < 3; ++k) {
      loaded[k].reset(ImageFromBytes(SkinPack().GetResource(DefaultImageName(static_cast<int>(k)))));
    }
    margins = Margins(6);
  } else if (const StripStyle* strip = FindStripStyle(style); strip != nullptr) {
    std::vector<GdipBitmap> frames =
        CutImageStrip(SkinPack().GetResource(Cp936FromUtf16(strip->resource)), strip->frameCount, strip->frameWidth);
    for (std::size_t k = 0; k < loaded.size() && k < frames.size(); ++k) loaded[k].reset(frames[k].release());
    margins = strip->margins;
  }
  fields_.margins = margins;
  std::swap(loaded, fields_.images);
  return loaded;
}

std::optional<Button::StateImages> Button::loadImages(ByteView normalImage, const std::optional<ByteView>& hoverImage,
                                                      const std::optional<ByteView>& pressedImage,
                                                      const std::optional<ByteView>& disabledImage) {
  ReleasableImage normal(ImageFromBytes(normalImage));
  if (!normal) return std::nullopt;
  StateImages previous;
  auto replace = [&](Slot slot, ReleasableImage loaded) {
    previous[slot] = std::exchange(fields_.images[slot], std::move(loaded));
  };
  replace(kNormalImage, std::move(normal));
  const std::pair<Slot, const std::optional<ByteView>*> others[] = {
      {kHoverImage, &hoverImage}, {kPressedImage, &pressedImage}, {kDisabledImage, &disabledImage}};
  for (const auto& [slot, bytes] : others) {
    if (*bytes && !(*bytes)->empty()) replace(slot, ReleasableImage(ImageFromBytes(**bytes)));
  }
  return previous;
}

void Button::showLook() {
  if (fields_.disabled == 0) return show(image(kNormalImage));
  show(imageOrNormal(kDisabledImage));
  restyle({.textColour = kDisabledTextColour});
}

void Button::callStateCallback(std::int32_t elementId, int state, std::int32_t argument) const {
  fields_.stateCallback.invoke({elementId, state, control_kind::kButton, argument});
}

}  // namespace tvl
