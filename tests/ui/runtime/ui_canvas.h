#pragma once
// A window picture without a window binding: a premultiplied bitmap that repaints go into, and a root element
// sized by a plain (never shown) test window.

#include "ui_test_support.h"

#include "ui/runtime/element_table.h"
#include "ui/runtime/redraw.h"

namespace tvl::test {

class Canvas final : public RedrawTarget {
 public:
  Canvas(int width, int height);
  ~Canvas() override;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  void clearPicture(WindowHandle window) override;
  void paint(WindowHandle window, TablePosition position, bool relayout, bool newSnapshot) override;
  void present(WindowHandle window) override;

  int root() const { return rootId_; }
  Pixels pixels() const { return ReadPixels(bitmap_.get()); }
  int presents() const { return presents_; }

  // A shown element: an image drawn by the given mode, or a fill colour.
  int picture(int parent, FloatRect rect, Gdiplus::GpImage* image, int imageMode = 0);
  int box(int parent, FloatRect rect, Argb fill);

 private:
  TestWindow window_;
  GdipBitmap bitmap_;
  GdipGraphics graphics_;
  int rootId_ = 0;
  int presents_ = 0;
};

}  // namespace tvl::test
