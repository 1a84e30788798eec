#include "ui_canvas.h"

#include "ui/runtime/element_core.h"
#include "ui/runtime/element_id.h"
#include "ui/runtime/painter.h"

namespace tvl::test {

Canvas::Canvas(int width, int height)
    : window_(0, 0, width, height),
      bitmap_(CreateBitmap(width, height, kFormatPargb)),
      graphics_(GraphicsOf(bitmap_.get())) {
  gdip::GdipGraphicsClear(graphics_.get(), kTransparent);
  SetRedrawTarget(this);
  Element root;
  root.id = NextElementId();
  root.window = window_.get();
  root.visible = 1;
  root.fillColour = kTransparent;
  root.rect = {0, 0, static_cast<float>(width), static_cast<float>(height)};
  root.visibleRect = root.rect;
  ElementTable().push_back(root);
  rootId_ = root.id;
}

Canvas::~Canvas() {
  ElementList& table = ElementTable();
  for (auto it = table.begin(); it != table.end();) {
    if (it->window != window_.get()) {
      ++it;
      continue;
    }
    if (it->snapshot != nullptr) gdip::GdipDisposeImage(it->snapshot);
    it = table.erase(it);
  }
  SetRedrawTarget(nullptr);
}

void Canvas::clearPicture(WindowHandle) { gdip::GdipGraphicsClear(graphics_.get(), kTransparent); }

void Canvas::paint(WindowHandle, TablePosition position, bool relayout, bool newSnapshot) {
  PaintSubtree(position, graphics_.get(), bitmap_.get(), relayout, newSnapshot);
}

void Canvas::present(WindowHandle) { ++presents_; }

int Canvas::picture(int parent, FloatRect rect, Gdiplus::GpImage* image, int imageMode) {
  int id = CreateElement(parent, rect.left, rect.top, rect.width, rect.height);
  SetImage(id, image, {.imageMode = imageMode});
  SetVisible(id, 1);
  return id;
}

int Canvas::box(int parent, FloatRect rect, Argb fill) {
  int id = CreateElement(parent, rect.left, rect.top, rect.width, rect.height);
  SetFillColour(id, fill);
  SetVisible(id, 1);
  return id;
}

}  // namespace tvl::test
