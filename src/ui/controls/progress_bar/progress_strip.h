#pragma once
// ProgressStrip: one element showing one image stretched by nine-slice margins, whose width follows a value
// within a range. It owns its image and raises window notifications (control kind 0). The progress bar is made
// of two of them.

#include "base/bytes.h"
#include "ui/controls/control.h"
#include "ui/controls/press_state.h"
#include "ui/controls/releasable_image.h"
#include "ui/runtime/bound_callable.h"
#include "ui/runtime/element.h"
#include "ui/runtime/image_bytes.h"

#include <cstdint>
#include <optional>

namespace tvl {

// The arguments of ProgressStrip::create in their order.
struct ProgressStripCreateArgs {
  // Width and height are the size at the maximum value; absent ones are the image's.
  SelfSizingPlacement placement = {};
  std::optional<int> minimum = std::nullopt;       // 0
  std::optional<int> maximum = std::nullopt;       // the minimum; one below the minimum becomes the minimum
  std::optional<int> value = std::nullopt;         // the minimum; one outside the range is clamped into it
  ByteView image = {};                             // encoded image bytes; undecodable ones leave no image
  FloatMargins margins = {};
  std::optional<int> visible = std::nullopt;  // 1
};

// Its geometry accessors act on the element only.
class ProgressStrip : public Control {
 public:
  ProgressStrip();
  // Destroys the strip while GDI+ is running; after GDI+ has shut down it only forgets its image.
  ~ProgressStrip();

  // The element handler for events 2 and 32 to 39.
  std::int32_t onEvent(std::int32_t elementId, std::int32_t event, std::int32_t first, std::int32_t second);
  // Shows the new image with the margins and releases the old one. Does nothing before create.
  void setImage(ByteView image, const FloatMargins& margins);
  // Returns the element id; 0 when the parent does not exist. A created strip returns its id unchanged.
  int create(const ProgressStripCreateArgs& args);
  // Hides the element, detaches it from this strip, releases the image and clears every field.
  void destroy();
  // The element's rect as it stands; the full size is not changed.
  void setRect(const FloatRect& rect);
  FloatRect rect() const;
  int state() const { return fields_.press.state(); }
  // Called as (element id, state) on enter, leave and press. Kept only while the element exists.
  void setStateCallback(BoundCallable callback);
  // Clamps the value into the range and sizes the element to it. An empty range (maximum equal to minimum)
  // shows the full width.
  void setValue(int value);
  int value() const { return fields_.value; }
  // How far the value is through the range, 0 to 100; 100 for an empty range.
  int percent() const;

  // Get: the element and all its ancestors are visible.
  bool visible(std::optional<bool> value = std::nullopt) { return elementShown(value); }
  BoundCallable eventCallable();

  // Changes the size at the maximum value and sizes the element to the value again.
  void setFullSize(std::optional<float> width, std::optional<float> height);

 private:
  // The fields in the order the strip keeps them; destroy puts back a fresh set.
  struct Fields {
    ReleasableImage image;
    float fullWidth = 0;
    float fullHeight = 0;
    int minimum = 0;
    int maximum = 0;
    int value = 0;
    PressState press;
    BoundCallable stateCallback;
  };

  float valueWidth() const;
  void callStateCallback(std::int32_t elementId, int state) const;

  Fields fields_;
};

}  // namespace tvl
