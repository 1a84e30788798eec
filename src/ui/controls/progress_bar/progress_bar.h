#pragma once
// ProgressBar: a background strip of the full width, a value strip on top whose width follows the value, and
// optionally a centred percentage text made from a template. The bar keeps no value of its own: the value strip
// holds it.

#include "base/bytes.h"
#include "ui/controls/control.h"
#include "ui/controls/label/label.h"
#include "ui/controls/progress_bar/progress_strip.h"
#include "ui/runtime/element.h"

#include <optional>
#include <string>
#include <string_view>

namespace tvl {

// What ProgressBar::create takes for text fields its arguments leave absent; the Label's defaults fill the rest.
inline const TextStyleArgs kProgressTextDefaults = {.alignment = label_alignment::kCentreBoth,
                                                   .effectColour = 0x64000000};

// The arguments of ProgressBar::create in their order; absent ones take the defaults noted.
struct ProgressBarCreateArgs {
  ControlPlacement placement = {};
  std::optional<int> minimum = std::nullopt;  // 0
  std::optional<int> maximum = std::nullopt;  // 100
  std::optional<int> value = std::nullopt;    // the minimum
  // Encoded image bytes; absent ones come from the skin pack and then always take the default margins.
  std::optional<Bytes> backgroundImage = std::nullopt;
  std::optional<Bytes> valueImage = std::nullopt;
  std::optional<FloatMargins> margins = std::nullopt;  // 7 on every side
  bool showText = false;
  // Every "<&Progress&> " (marker and one blank) is replaced by the value in decimal.
  std::optional<std::string> progressTemplate = std::nullopt;  // "<&Progress&> %"
  TextStyleArgs textStyle = {};  // of the text; absent fields: kProgressTextDefaults
  std::optional<int> visible = std::nullopt;  // 1
};

// Two strips and a label moved, shown and tagged as one control.
class ProgressBar : public ControlTag {
 public:
  ProgressBar() = default;
  // The strips and the label bind their elements to themselves, so a bar is neither copied nor moved.
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Returns the background strip's element id; 0 when the parent does not exist. A created bar returns its id
  // unchanged.
  int create(const ProgressBarCreateArgs& args);
  // Clears tag and tag text and destroys both strips and the percentage text.
  void destroy();
  // Shows the text as given, without the template.
  void setCaption(std::string_view text);
  int elementId() const { return background_.elementId(); }
  // Values outside the range are clamped.
  void setValue(int value);
  int value() const { return value_.value(); }

  // Get reads the value strip, so width() is the filled width. Set acts on both strips and the text; a new width
  // or height also becomes the size the value is scaled to.
  int left(std::optional<int> value = std::nullopt);
  int top(std::optional<int> value = std::nullopt);
  int width(std::optional<int> value = std::nullopt);
  int height(std::optional<int> value = std::nullopt);
  void move(std::optional<int> left = std::nullopt, std::optional<int> top = std::nullopt,
            std::optional<int> width = std::nullopt, std::optional<int> height = std::nullopt);
  // Get reads the background strip; set shows or hides all three parts.
  bool visible(std::optional<bool> value = std::nullopt);

 private:
  std::string progressText() const;
  // A screen reader reads the bar as a progress bar whose value is the percentage.
  void tellValue();

  ProgressStrip background_;
  ProgressStrip value_;
  Label label_;
  std::string progressTemplate_;
};

}  // namespace tvl
