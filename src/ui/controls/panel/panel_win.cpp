#include "ui/controls/panel/panel.h"

#include "ui/runtime/drawing.h"
#include "ui/runtime/element_core.h"
#include "ui/runtime/element_table.h"
#include "ui/runtime/whole_pixels.h"

#include <cmath>
#include <utility>

namespace tvl {
namespace {

namespace ev = element_event;

constexpr int kNoElement = -1;

void DrawPicture(Gdiplus::GpGraphics* graphics, ByteView pictureData, int naturalSize, const FloatRect& area) {
  if (pictureData.empty()) return;
  // Undecodable bytes give no image; fill and border are drawn all the same.
  Gdiplus::GpImage* picture = ImageFromBytes(pictureData);
  if (picture == nullptr) return;
  if (naturalSize == 1) {
    DrawImageAt(graphics, picture, 0, 0);
  } else {
    DrawImageInto(graphics, picture, area);
  }
  ReleaseImage(picture);
}

}  // namespace

// Closing, and the mouse events, which a mouse-transparent element only gets when sent to it directly.
Panel::Panel() : Control(control_events::kButtons, kNoElement) {}

Panel::~Panel() { destroy(); }

std::int32_t Panel::onEvent(std::int32_t elementId, std::int32_t event, std::int32_t, std::int32_t) {
  if (event == ev::kClosing && elementId != 0 && elementId == this->elementId()) destroy();
  return 0;
}

int Panel::create(const PanelCreateArgs& args) {
  if (elementId() != 0) return elementId();
  const ControlPlacement& at = args.placement;
  const int id = createElement(at, eventCallable());
  if (id == 0) return 0;
  fields_.left = WholePixels(at.left);
  fields_.top = WholePixels(at.top);
  fields_.width = WholePixels(at.width);
  fields_.height = WholePixels(at.height);
  fields_.fillColour = args.fillColour.value_or(kTransparent);
  fields_.borderColour = args.borderColour.value_or(kTransparent);
  fields_.pictureData = args.pictureData;
  fields_.naturalSize = args.naturalSize;
  render();
  SetMouseTransparent(id, 1);
  SetVisible(id, args.visible.value_or(1) != 0 ? 1 : 0);
  return id;
}

void Panel::render() {
  const float width = static_cast<float>(fields_.width);
  const float height = static_cast<float>(fields_.height);
  GdipBitmap bitmap = CreateBitmap(fields_.width, fields_.height);
  {
    GdipGraphics graphics = GraphicsOf(bitmap.get());
    GdipBrush fill = CreateSolidBrush(fields_.fillColour);
    GdipPen border = CreatePen(fields_.borderColour, 1.0f);
    DrawPicture(graphics.get(), fields_.pictureData, fields_.naturalSize, {0, 0, width, height});
    FillRect(graphics.get(), fill.get(), {0, 0, width, height});
    DrawRect(graphics.get(), border.get(), {0, 0, width - 1, height - 1});
  }
  showBitmap(bitmap.release());
}

void Panel::setImageObject(Gdiplus::GpImage* image) {
  if (image == nullptr) return;
  showBitmap(image);
}

BoundCallable Panel::eventCallable() { return MakeBoundCallable(this, &Panel::onEvent); }

void Panel::destroy() {
  releaseElement(Owned::Image);
  fields_ = {};
}

void Panel::showBitmap(Gdiplus::GpImage* image) {
  if (image == fields_.bitmap.get()) return;
  // The element lets go of the old bitmap before it is released.
  ReleasableImage old(fields_.bitmap.release());
  fields_.bitmap.reset(image);
  SetImage(elementId(), image);
}

}  // namespace tvl
