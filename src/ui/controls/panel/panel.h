#pragma once
// Panel: a plain rectangle rendered once into a bitmap of its own (an optional picture, a fill colour laid over
// it and a one-pixel border) and shown by a mouse-transparent element. It raises no window notifications.

#include "base/bytes.h"
#include "ui/runtime/bound_callable.h"
#include "ui/runtime/element.h"
#include "ui/runtime/gdiplus_owners.h"
#include "ui/runtime/image_bytes.h"

#include <cstdint>
#include <optional>

namespace tvl {

// The arguments of Panel::create in their order; absent ones take the defaults noted. Geometry is whole pixels.
struct PanelCreateArgs {
  int parent = 0;  // the scene's window element or a container element
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::optional<Argb> fillColour = std::nullopt;    // fully transparent
  std::optional<Argb> borderColour = std::nullopt;  // fully transparent
  Bytes pictureData = {};                           // encoded picture; empty: none
  int naturalSize = 0;                              // 1: the picture at its own size; 0: stretched
  std::optional<int> visible = std::nullopt;        // 1
};

class Panel {
 public:
  Panel() = default;
  ~Panel();
  // The element's handlers are bound to this object, so a panel is neither copied nor moved.
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  // The element handler: only event 2 (the window closing) matters; it runs destroy.
  std::int32_t onEvent(std::int32_t elementId, std::int32_t event, std::int32_t first, std::int32_t second);
  // Returns the element id; 0 when the parent does not exist. A created panel returns its id unchanged.
  int create(const PanelCreateArgs& args);
  // Draws picture, fill and border at the size given to create and hands the new bitmap to the element.
  void render();
  // Does nothing before create.
  void move(std::optional<int> left = std::nullopt, std::optional<int> top = std::nullopt,
            std::optional<int> width = std::nullopt, std::optional<int> height = std::nullopt);
  int elementId() const { return fields_.elementId; }

  // Whole pixels, truncated toward zero; -1 when there is no element. A value is set only when it differs from
  // the truncated current one, and only the element changes: the bitmap is stretched, not rendered again.
  int left(std::optional<int> value = std::nullopt);
  int top(std::optional<int> value = std::nullopt);
  int width(std::optional<int> value = std::nullopt);
  int height(std::optional<int> value = std::nullopt);
  // Get: the element and all its ancestors are visible. 0 when there is no element.
  int visible(std::optional<int> value = std::nullopt);

  // Takes ownership of a non-null image (one from ImageFromBytes included) and shows it in place of the bitmap.
  void setImageObject(Gdiplus::GpImage* image);
  BoundCallable eventCallable();
  Gdiplus::GpImage* imageObject() const { return fields_.bitmap.get(); }
  // Hides the element, detaches it from this panel, releases the bitmap and clears every field.
  void destroy();

 private:
  // Released through ReleaseImage, so an image that ImageFromBytes made also gives back its memory.
  struct OwnedImageTraits {
    using Handle = Gdiplus::GpImage*;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle image) { ReleaseImage(image); }
  };
  using OwnedImage = UniqueHandle<OwnedImageTraits>;

  // The fields in the order the panel keeps them; destroy puts back a fresh set.
  struct Fields {
    int elementId = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    OwnedImage bitmap;
    Bytes pictureData;
    int naturalSize = 0;
    Argb borderColour = kTransparent;
    Argb fillColour = kTransparent;
  };

  void showBitmap(Gdiplus::GpImage* image);

  Fields fields_;
};

}  // namespace tvl
