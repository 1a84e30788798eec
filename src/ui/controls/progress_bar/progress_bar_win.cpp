#include "ui/controls/progress_bar/progress_bar.h"

#include "base/codepage.h"
#include "ui/runtime/element_core.h"
#include "ui/runtime/skin_pack.h"

#include <string>

namespace tvl {
namespace {

constexpr int kDefaultMaximum = 100;
constexpr FloatMargins kDefaultMargins{7, 7, 7, 7};
constexpr std::string_view kDefaultTemplate = "<&Progress&> %";
// The blank belongs to the marker: "<&Progress&>%" is shown as it stands.
constexpr std::string_view kProgressMarker = "<&Progress&> ";

const std::string& BackgroundSkinName() {
  static const std::string kName = Cp936FromUtf16(u"动态进度条_前_大_VadidadUZ_资源");
  return kName;
}

const std::string& ValueSkinName() {
  static const std::string kName = Cp936FromUtf16(u"动态进度条_后_大_VadidadUZ_资源");
  return kName;
}

// '<' is never the second byte of a double-byte character, so a byte search finds only whole markers.
std::string ReplaceMarker(std::string_view text, int value) {
  const std::string number = std::to_string(value);
  std::string result;
  std::size_t from = 0;
  for (std::size_t at = text.find(kProgressMarker); at != std::string_view::npos;
       at = text.find(kProgressMarker, from)) {
    result.append(text.substr(from, at - from));
    result.append(number);
    from = at + kProgressMarker.size();
  }
  result.append(text.substr(from));
  return result;
}

}  // namespace

int ProgressBar::create(const ProgressBarCreateArgs& args) {
  if (background_.elementId() != 0) return background_.elementId();

  const int maximum = args.maximum.value_or(kDefaultMaximum);
  const Bytes backgroundImage =
      args.backgroundImage ? *args.backgroundImage : SkinPack().GetResource(BackgroundSkinName());
  const Bytes valueImage = args.valueImage ? *args.valueImage : SkinPack().GetResource(ValueSkinName());
  const FloatMargins givenMargins = args.margins.value_or(kDefaultMargins);

  // The strips and the text share the bar's rectangle, which the strips take as the size at the maximum.
  const SelfSizingPlacement partPlacement = FullySized(args.placement);
  const int id = background_.create({.placement = partPlacement,
                                     .minimum = args.minimum, .maximum = maximum, .value = maximum,
                                     .image = backgroundImage,
                                     .margins = args.backgroundImage ? givenMargins : kDefaultMargins,
                                     .visible = args.visible});
  if (id == 0) return 0;
  // Created second, so it lies on top of the background.
  value_.create({.placement = partPlacement, .minimum = args.minimum, .maximum = maximum, .value = args.value,
                 .image = valueImage, .margins = args.valueImage ? givenMargins : kDefaultMargins,
                 .visible = args.visible});

  progressTemplate_ = args.progressTemplate.value_or(std::string(kDefaultTemplate));
  if (args.showText) {
    label_.create({.placement = partPlacement,
                   .text = progressText(),
                   .textStyle = args.textStyle.withDefaults(kProgressTextDefaults),
                   .mouseTransparent = 1,
                   .visible = args.visible});
  }
  SetAccessibleRole(id, ElementRole::ProgressBar);
  tellValue();
  return id;
}

void ProgressBar::destroy() {
  clearTag();
  background_.destroy();
  value_.destroy();
  label_.destroy();
  progressTemplate_.clear();
}

void ProgressBar::setCaption(std::string_view text) { label_.setText(text, Label::Repaint::Later); }

void ProgressBar::setValue(int value) {
  value_.setValue(value);
  label_.setText(progressText(), Label::Repaint::Later);
  tellValue();
}

void ProgressBar::tellValue() {
  const std::string percent = std::to_string(value_.percent()) + "%";
  SetAccessibleValue(elementId(), std::u16string(percent.begin(), percent.end()));
}

int ProgressBar::left(std::optional<int> value) {
  if (value) {
    background_.left(value);
    label_.left(value);
  }
  return value_.left(value);
}

int ProgressBar::top(std::optional<int> value) {
  if (value) {
    background_.top(value);
    label_.top(value);
  }
  return value_.top(value);
}

// The new width is also what the value scales to from now on; otherwise the next value would shrink the fill
// back to the old width while the background keeps the new one.
int ProgressBar::width(std::optional<int> value) {
  if (!value) return value_.width();
  background_.setFullSize(static_cast<float>(*value), std::nullopt);
  value_.setFullSize(static_cast<float>(*value), std::nullopt);
  label_.width(value);
  return *value;
}

int ProgressBar::height(std::optional<int> value) {
  if (!value) return value_.height();
  background_.setFullSize(std::nullopt, static_cast<float>(*value));
  value_.setFullSize(std::nullopt, static_cast<float>(*value));
  label_.height(value);
  return *value;
}

void ProgressBar::move(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                       std::optional<int> height) {
  MoveThroughAccessors(*this, left, top, width, height);
}

bool ProgressBar::visible(std::optional<bool> value) {
  if (value) {
    background_.visible(value);
    value_.visible(value);
    label_.visible(value);
  }
  return background_.visible();
}

std::string ProgressBar::progressText() const { return ReplaceMarker(progressTemplate_, value_.value()); }

}  // namespace tvl
