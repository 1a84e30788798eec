#pragma once
// Panel: a plain rectangle rendered once into a bitmap of its own (an optional picture, a fill colour laid over
// it and a one-pixel border) and shown by a mouse-transparent element. It raises no window notifications.

#include "base/bytes.h"
#include "ui/controls/control.h"
#include "ui/controls/releasable_image.h"
#include "ui/runtime/bound_callable.h"
#include "ui/runtime/element.h"
#include "ui/runtime/gdiplus_owners.h"
#include "ui/runtime/image_bytes.h"

#include <cstdint>
#include <optional>

namespace tvl {

// The arguments of Panel::create in their order; absent ones take the defaults noted. The panel keeps its
// geometry in whole pixels.
struct PanelCreateArgs {
  ControlPlacement placement = {};
  std::optional<Argb> fillColour = std::nullopt;    // fully transparent
  std::optional<Argb> borderColour = std::nullopt;  // fully transparent
  Bytes pictureData = {};                           // encoded picture; empty: none
  int naturalSize = 0;                              // 1: the picture at its own size; 0: stretched
  std::optional<int> visible = std::nullopt;        // 1
};

// Its geometry accessors answer -1 when there is no element, and change only the element: the bitmap is
// stretched, not rendered again.
class Panel : public Control {
 public:
  Panel();
  ~Panel();

  // The element handler: only event 2 (the window closing) matters; it runs destroy.
  std::int32_t onEvent(std::int32_t elementId, std::int32_t event, std::int32_t first, std::int32_t second);
  // Returns the element id; 0 when the parent does not exist. A created panel returns its id unchanged.
  int create(const PanelCreateArgs& args);
  // Draws picture, fill and border at the size given to create and hands the new bitmap to the element.
  void render();
  // Get: the element and all its ancestors are visible. 0 when there is no element.
  int visible(std::optional<int> value = std::nullopt) { return elementShownOnce(value); }

  // Takes ownership of a non-null image (one from ImageFromBytes included) and shows it in place of the bitmap.
  void setImageObject(Gdiplus::GpImage* image);
  BoundCallable eventCallable();
  Gdiplus::GpImage* imageObject() const { return fields_.bitmap.get(); }
  // Hides the element, detaches it from this panel, releases the bitmap and clears every field.
  void destroy();

 private:
  // The fields in the order the panel keeps them; destroy puts back a fresh set.
  struct Fields {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    ReleasableImage bitmap;
    Bytes pictureData;
    int naturalSize = 0;
    Argb borderColour = kTransparent;
    Argb fillColour = kTransparent;
  };

  void showBitmap(Gdiplus::GpImage* image);

  Fields fields_;
};

}  // namespace tvl
