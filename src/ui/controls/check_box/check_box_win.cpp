#include "ui/controls/check_box/check_box.h"

#include "base/codepage.h"
#include "ui/runtime/drawing.h"
#include "ui/runtime/element_core.h"
#include "ui/runtime/element_table.h"
#include "ui/runtime/glow_text.h"
#include "ui/runtime/image_bytes.h"
#include "ui/runtime/skin_pack.h"
#include "ui/runtime/ui_default_font.h"
#include "ui/runtime/window_tables.h"
#include "ui/runtime/whole_pixels.h"

#include <cmath>
#include <utility>

namespace tvl {
namespace {

namespace ev = element_event;
namespace img = check_box_image;

constexpr int kDefaultFontSize = 12;
constexpr Argb kOpaqueBlack = 0xFF000000;
// The gap between the box and the plain caption, and between the box and the glow caption.
constexpr float kCaptionGap = 3;
constexpr float kGlowGap = 5;
// The caption keeps this far from the control's right edge.
constexpr float kRightMargin = 2;

// The box images of the skin pack, unchecked then checked: normal, hover, pressed.
const std::string& SkinImageName(int index) {
  static const std::string kNames[] = {
      Cp936FromUtf16(u"选择框_未选_正常_VadidadUZ_资源"), Cp936FromUtf16(u"选择框_未选_悬停_VadidadUZ_资源"),
      Cp936FromUtf16(u"选择框_未选_按下_VadidadUZ_资源"), Cp936FromUtf16(u"选择框_已选_正常_VadidadUZ_资源"),
      Cp936FromUtf16(u"选择框_已选_悬停_VadidadUZ_资源"), Cp936FromUtf16(u"选择框_已选_按下_VadidadUZ_资源"),
  };
  return kNames[index];
}

std::size_t Slot(int index) { return static_cast<std::size_t>(index - 1); }

// The defaults that create and setImages share; images that stay absent give a state no box image.
std::array<std::optional<Bytes>, img::kCount> ResolveBoxImages(const CheckBoxImages& given) {
  std::array<std::optional<Bytes>, img::kCount> images = {
      given.uncheckedNormal, given.uncheckedHover, given.uncheckedPressed, given.uncheckedDisabled,
      given.checkedNormal,   given.checkedHover,   given.checkedPressed,   given.checkedDisabled};
  const bool uncheckedFromSkin = !images[Slot(img::kUncheckedNormal)];
  if (uncheckedFromSkin) {
    for (int k = 0; k < 3; ++k) images[Slot(img::kUncheckedNormal + k)] = SkinPack().GetResource(SkinImageName(k));
  }
  if (!images[Slot(img::kCheckedNormal)]) {
    if (uncheckedFromSkin) {
      for (int k = 0; k < 3; ++k) images[Slot(img::kCheckedNormal + k)] = SkinPack().GetResource(SkinImageName(3 + k));
    } else {
      images[Slot(img::kCheckedNormal)] = images[Slot(img::kUncheckedNormal)];
    }
  }
  return images;
}

// The caption's format: the Label's alignment table, where any value outside it places the caption like 0.
GdipStringFormat CaptionFormat(int formatFlags, int trimming, int alignment) {
  GdipStringFormat format = MakeStringFormat(formatFlags);
  if (!format) return {};
  // Only "none" is ever applied; every other value keeps the GDI+ default trimming.
  if (trimming == 0) gdip::GdipSetStringFormatTrimming(format.get(), Gdiplus::StringTrimmingNone);
  SetAlignments(format.get(), Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentCenter);
  ApplyAlignment(format.get(), alignment);
  return format;
}

}  // namespace

CheckBox::CheckBox() : Control(control_events::kMouse) {}

CheckBox::~CheckBox() { destroy(); }

std::int32_t CheckBox::onEvent(std::int32_t elementId, std::int32_t event, std::int32_t first,
                               std::int32_t second) {
  if (elementId == 0 || elementId != this->elementId()) return 0;
  if (event == ev::kClosing) {
    destroy();
    return 0;
  }
  if (fields_.disabled == 1) return 0;
  const MouseStep step = fields_.press.follow(event);
  // The images of the value as it stands: a release comes after the press has toggled.
  ShowStateImage(step, [this](int state) { return fields_.composed[Slot(normalImage() + state)].get(); },
                 [this](Gdiplus::GpImage* image) { SetImage(this->elementId(), image); });
  switch (step) {
    case MouseStep::Enter: callStateCallback(elementId, control_state::kHover); break;
    case MouseStep::Leave: callStateCallback(elementId, control_state::kNormal); break;
    case MouseStep::Press:
      toggle();
      callStateCallback(elementId, control_state::kPressed, control_kind::kCheckBox, first);
      break;
    // A double click comes after a press, so it toggles a second time; only the press calls back.
    case MouseStep::DoubleClick: toggle(); break;
    default: break;
  }
  if (event == ev::kMouseMove) {
    fields_.mouseCallback.invoke({elementId, window_notification::kMouseMove, first, second});
  }
  RaiseMouseNotification(elementId, event, control_kind::kCheckBox, first, second);
  return 0;
}

int CheckBox::create(const CheckBoxCreateArgs& args) {
  if (elementId() != 0) return elementId();
  const int id = createElement(args.placement, eventCallable());
  if (id == 0) return 0;
  fields_.width = WholePixels(args.placement.width);
  fields_.height = WholePixels(args.placement.height);

  fields_.caption = args.caption;
  fields_.style = TextLook::Of(args.textStyle.withDefaults(kCheckBoxTextDefaults));
  fields_.checked = args.checked != 0 ? 1 : 0;
  fields_.captionOffset = args.captionOffset;

  fields_.boxImages = ResolveBoxImages(args.images);
  composeAll();
  refresh();
  if (args.visible.value_or(1) != 0) SetVisible(id, 1);
  return id;
}

void CheckBox::compose(ByteView boxImage, int index) {
  if (index < 1 || index > img::kCount) return;
  GdipBitmap bitmap = CreateBitmap(fields_.width, fields_.height);
  if (bitmap) {
    GdipGraphics graphics = GraphicsOf(bitmap.get());
    float boxWidth = 0;
    if (Gdiplus::GpImage* box = ImageFromBytes(boxImage); box != nullptr) {
      boxWidth = static_cast<float>(ImageWidth(box));
      const float boxHeight = static_cast<float>(ImageHeight(box));
      DrawImageAt(graphics.get(), box, 0, static_cast<float>(fields_.height) / 2 - boxHeight / 2);
      ReleaseImage(box);
    }
    drawCaption(graphics.get(), boxWidth);
  }
  replaceComposed(index, bitmap.release());
}

void CheckBox::setCheckedCallback(BoundCallable callback) { fields_.checkedCallback = std::move(callback); }

void CheckBox::destroy() {
  releaseElement(Owned::Image);
  fields_ = {};
}

int CheckBox::disabled(std::optional<int> value) {
  if (value) fields_.disabled = *value;
  return fields_.disabled;
}

void CheckBox::setImages(const CheckBoxImages& images) {
  fields_.boxImages = ResolveBoxImages(images);
  composeAll();
  refresh();
}

void CheckBox::restyle(const TextRestyleArgs& args) {
  if (args.text) fields_.caption = *args.text;
  fields_.style.restyle(args);
  fields_.glowCache.reset();
  composeAll();
  refresh();
}

int CheckBox::state() const { return elementId() != 0 ? fields_.press.state() : 0; }

void CheckBox::setStateCallback(BoundCallable callback) {
  if (elementId() != 0) fields_.stateCallback = std::move(callback);
}

void CheckBox::setMouseCallback(BoundCallable callback) {
  if (elementId() != 0) fields_.mouseCallback = std::move(callback);
}

int CheckBox::checked(std::optional<int> value) {
  if (!value) return fields_.checked;
  const int wanted = *value != 0 ? 1 : 0;
  if (wanted != fields_.checked && elementId() != 0) {
    fields_.checked = wanted;
    refresh();
  }
  fields_.checkedCallback.invoke({fields_.checked});
  return fields_.checked;
}

void CheckBox::refresh() { show(normalImage()); }

BoundCallable CheckBox::eventCallable() { return MakeBoundCallable(this, &CheckBox::onEvent); }

void CheckBox::composeAll() {
  for (int index = 1; index <= img::kCount; ++index) {
    const std::optional<Bytes>& box = fields_.boxImages[Slot(index)];
    if (box) {
      compose(*box, index);
    } else {
      replaceComposed(index, nullptr);
    }
  }
}

void CheckBox::drawCaption(Gdiplus::GpGraphics* graphics, float boxWidth) {
  if (graphics == nullptr || fields_.caption.empty()) return;
  const std::u16string caption = Utf16FromCp936(fields_.caption);
  const float width = static_cast<float>(fields_.width);
  const float height = static_cast<float>(fields_.height);
  const Argb colour = fields_.style.textColour != 0 ? fields_.style.textColour : kOpaqueBlack;
  GdipStringFormat format = CaptionFormat(fields_.style.formatFlags, fields_.style.trimming, fields_.style.alignment);
  gdip::GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAliasGridFit);

  if (fields_.style.effectKind == 1) {
    // The glow is costly, so it is drawn once and the cache serves every state.
    const float glowLeft = boxWidth + kGlowGap;
    if (!fields_.glowCache) {
      const float glowWidth = width - kRightMargin - glowLeft;
      fields_.glowCache = CreateBitmap(WholePixels(glowWidth), fields_.height);
      GdipGraphics cache = GraphicsOf(fields_.glowCache.get());
      GlowTextStyle style;
      style.textColour = colour;
      style.fontName = fields_.style.fontName;
      style.fontSize = fields_.style.fontSize;
      style.fontStyle = fields_.style.fontStyle;
      style.format = format.get();
      style.glowColour = fields_.style.effectColour;
      style.renderingHint = Gdiplus::TextRenderingHintAntiAliasGridFit;
      DrawGlowText(cache.get(), {0, 0, glowWidth, height}, caption, style);
    }
    DrawImageAt(graphics, fields_.glowCache.get(), glowLeft, 0);
    return;
  }

  const float size = static_cast<float>(fields_.style.fontSize != 0 ? fields_.style.fontSize : kDefaultFontSize);
  GdipFont font = CreateFont(Utf16FromCp936(fields_.style.fontName), size, fields_.style.fontStyle);
  GdipBrush brush = CreateSolidBrush(colour);
  const float captionLeft = boxWidth + kCaptionGap;
  const Gdiplus::RectF layout(fields_.captionOffset.x + captionLeft, fields_.captionOffset.y + 1,
                              width - kRightMargin - captionLeft, height);
  if (font && brush) {
    gdip::GdipDrawString(graphics, reinterpret_cast<const WCHAR*>(caption.c_str()), static_cast<INT>(caption.size()),
                         font.get(), &layout, format.get(), brush.get());
  }
}

void CheckBox::replaceComposed(int index, Gdiplus::GpImage* image) {
  GdipImage& slot = fields_.composed[Slot(index)];
  GdipImage old(slot.release());
  slot.reset(image);
  // The element may be showing the image being replaced; it must let go of it before it is released.
  const Element* element = FindElementRecord(elementId());
  if (old && element != nullptr && element->image == old.get()) SetImage(elementId(), image);
}

void CheckBox::show(int index) { SetImage(elementId(), fields_.composed[Slot(index)].get()); }

int CheckBox::normalImage() const { return fields_.checked == 1 ? img::kCheckedNormal : img::kUncheckedNormal; }

void CheckBox::toggle() {
  fields_.checked = fields_.checked == 1 ? 0 : 1;
  fields_.checkedCallback.invoke({fields_.checked});
}

void CheckBox::callStateCallback(std::int32_t elementId, int state, std::int32_t a, std::int32_t b) const {
  fields_.stateCallback.invoke({elementId, state, a, b});
}

}  // namespace tvl
