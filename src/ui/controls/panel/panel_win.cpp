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

// Closing, and the mouse events, which a mouse-transparent element only gets when sent to it directly.
constexpr int kHandledEvents[] = {ev::kClosing,        ev::kMouseEnter, ev::kMouseLeave, ev::kLeftDown,
                                  ev::kLeftUp,         ev::kLeftDoubleClick, ev::kRightDown, ev::kRightUp,
                                  ev::kRightDoubleClick};

constexpr int kNoElement = -1;

int GeometryAccess(int id, std::optional<int> value, float (*get)(int), void (*set)(int, float)) {
  if (id == 0 || FindElement(id) == 0) return kNoElement;
  return WholeGeometry(id, value, get, set);
}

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

Panel::~Panel() { destroy(); }

std::int32_t Panel::onEvent(std::int32_t elementId, std::int32_t event, std::int32_t, std::int32_t) {
  if (event == ev::kClosing && elementId != 0 && elementId == fields_.elementId) destroy();
  return 0;
}

int Panel::create(const PanelCreateArgs& args) {
  if (fields_.elementId != 0) return fields_.elementId;
  const int id = CreateElement(args.parent, static_cast<float>(args.left), static_cast<float>(args.top),
                               static_cast<float>(args.width), static_cast<float>(args.height));
  if (id == 0) return 0;
  fields_.left = args.left;
  fields_.top = args.top;
  fields_.width = args.width;
  fields_.height = args.height;
  fields_.fillColour = args.fillColour.value_or(kTransparent);
  fields_.borderColour = args.borderColour.value_or(kTransparent);
  fields_.pictureData = args.pictureData;
  fields_.naturalSize = args.naturalSize;
  fields_.elementId = id;

  const BoundCallable handler = eventCallable();
  for (int code : kHandledEvents) SetHandler(id, code, handler);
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

void Panel::move(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                 std::optional<int> height) {
  if (fields_.elementId == 0) return;
  if (left) this->left(left);
  if (top) this->top(top);
  if (width) this->width(width);
  if (height) this->height(height);
}

int Panel::left(std::optional<int> value) { return GeometryAccess(fields_.elementId, value, GetLeft, SetLeft); }
int Panel::top(std::optional<int> value) { return GeometryAccess(fields_.elementId, value, GetTop, SetTop); }
int Panel::width(std::optional<int> value) { return GeometryAccess(fields_.elementId, value, GetWidth, SetWidth); }
int Panel::height(std::optional<int> value) {
  return GeometryAccess(fields_.elementId, value, GetHeight, SetHeight);
}

int Panel::visible(std::optional<int> value) {
  const int id = fields_.elementId;
  if (id == 0 || FindElement(id) == 0) return 0;
  if (!value) return IsShown(id) ? 1 : 0;
  const int wanted = *value != 0 ? 1 : 0;
  if (wanted != (IsShown(id) ? 1 : 0)) SetVisible(id, wanted);
  return wanted;
}

void Panel::setImageObject(Gdiplus::GpImage* image) {
  if (image == nullptr) return;
  showBitmap(image);
}

BoundCallable Panel::eventCallable() { return MakeBoundCallable(this, &Panel::onEvent); }

void Panel::destroy() {
  if (const int id = fields_.elementId; id != 0) {
    SetVisible(id, 0);
    // The record outlives this panel: it must not paint the bitmap released below nor call back into a panel
    // that was re-created elsewhere or no longer exists.
    SetImage(id, nullptr);
    for (int code : kHandledEvents) SetHandler(id, code, {});
  }
  fields_ = {};
}

void Panel::showBitmap(Gdiplus::GpImage* image) {
  if (image == fields_.bitmap.get()) return;
  // The element lets go of the old bitmap before it is released.
  OwnedImage old(fields_.bitmap.release());
  fields_.bitmap.reset(image);
  SetImage(fields_.elementId, image);
}

}  // namespace tvl
