#include "ui/controls/link/link.h"

#include "base/message_pump.h"

#include "ui/controls/link/url_opener.h"
#include "ui/controls/link/web_address.h"
#include "ui/runtime/element_core.h"
#include "ui/runtime/element_table.h"
#include "ui/runtime/gdiplus_types.h"

#include <windows.h>

namespace tvl {
namespace {

constexpr int kRegular = Gdiplus::FontStyleRegular;
constexpr int kUnderline = Gdiplus::FontStyleUnderline;
constexpr int kSlideSteps = 5;
constexpr DWORD kSlideStepMs = 10;

}  // namespace

Link::Link() : stateCallable_(MakeBoundCallable(this, &Link::onLabelState)) {}

std::int32_t Link::onLabelState(std::int32_t, std::int32_t state) {
  fields_.lastState = state;
  switch (state) {
    case control_state::kHover:
      applyLook(fields_.hoverColour, kUnderline);
      fields_.wantShifted = true;
      slideToWantedPosition();
      break;
    case control_state::kNormal: {
      if (fields_.visited == 0) fields_.currentColour = fields_.normalColour;
      // The style counts too: with equal normal and hover colours the underline would otherwise stay.
      const Element* record = FindElementRecord(label_.elementId());
      if (record != nullptr && (label_.textColour() != fields_.currentColour || record->fontStyle != kRegular)) {
        applyLook(fields_.currentColour, kRegular);
      }
      fields_.wantShifted = false;
      slideToWantedPosition();
      break;
    }
    case control_state::kClicked:
      fields_.currentColour = fields_.visitedColour;
      fields_.visited = 1;
      applyLook(fields_.visitedColour, kRegular);
      click();
      break;
    case control_state::kPressed:
      applyLook(fields_.pressedColour, kUnderline);
      break;
    default:
      break;
  }
  return 0;
}

int Link::create(const LinkCreateArgs& args) {
  if (label_.elementId() != 0) return label_.elementId();

  const TextStyleArgs textStyle = args.textStyle.withDefaults(kLinkTextDefaults);
  fields_.normalColour = *textStyle.textColour;
  fields_.hoverColour = args.hoverColour.value_or(link_colour::kHover);
  fields_.visitedColour = args.visitedColour.value_or(link_colour::kVisited);
  fields_.pressedColour = args.pressedColour.value_or(link_colour::kPressed);
  fields_.url = args.url;
  fields_.slide = args.slide;

  // Always with width and height, so the label never sizes itself.
  const int id = label_.create({.placement = FullySized(args.placement),
                                .text = args.text,
                                .textStyle = textStyle,
                                .renderingHint = args.renderingHint,
                                .textBackground = args.textBackground,
                                .visible = args.visible});
  if (id == 0) return 0;

  // A link made again after its window closed starts unvisited and at rest.
  fields_.currentColour = fields_.normalColour;
  fields_.visited = 0;
  fields_.lastState = control_state::kNormal;
  fields_.wantShifted = false;
  label_.setStateCallback(stateCallable_);
  fields_.slidePosition = SlidePosition::AtRest;
  return id;
}

void Link::destroy() {
  label_.destroy();
  clearTag();
  fields_ = {};
}

void Link::setColours(std::optional<Argb> normal, std::optional<Argb> hover, std::optional<Argb> visited,
                      std::optional<Argb> pressed) {
  if (normal) fields_.normalColour = *normal;
  if (hover) fields_.hoverColour = *hover;
  if (visited) fields_.visitedColour = *visited;
  fields_.pressedColour = pressed.value_or(link_colour::kPressed);
  fields_.currentColour = fields_.visited != 0 ? fields_.visitedColour : fields_.normalColour;
  switch (fields_.lastState) {
    case control_state::kHover: applyLook(fields_.hoverColour, kUnderline); break;
    case control_state::kPressed: applyLook(fields_.pressedColour, kUnderline); break;
    // A visited link at rest looks as it does after its click and after the mouse left it: not underlined.
    default: applyLook(fields_.currentColour, kRegular); break;
  }
}

void Link::applyLook(Argb colour, int fontStyle) { label_.restyle({.textColour = colour, .fontStyle = fontStyle}); }

// Mouse events that arrive during the steps only change wantShifted; the slide under way then runs back (or on)
// when its steps end, so a quick enter and leave cannot leave the text shifted.
void Link::slideToWantedPosition() {
  if (fields_.slide != 1 || fields_.sliding) return;
  const int id = label_.elementId();
  if (id == 0) return;
  fields_.sliding = true;
  // Each pump may run handlers that destroy or re-create the label; a slide of an element that is gone ends.
  auto sameLabel = [this, id] { return label_.elementId() == id; };
  while (sameLabel() && fields_.slide == 1 &&
         (fields_.slidePosition == SlidePosition::Shifted) != fields_.wantShifted) {
    const float step = fields_.wantShifted ? 1.0f : -1.0f;
    const float target = GetLeft(id) + step * kSlideSteps;
    for (int k = 0; k < kSlideSteps && sameLabel(); ++k) {
      SetLeft(id, GetLeft(id) + step);
      WaitPumping(kSlideStepMs);
    }
    if (!sameLabel()) break;
    fields_.slidePosition = step > 0 ? SlidePosition::Shifted : SlidePosition::AtRest;
    SetLeft(id, target);
  }
  // Slides nest only inside these pumps, so any slide started meanwhile has already ended.
  fields_.sliding = false;
}

void Link::click() {
  fields_.clickCallback.invoke({});
  // Only the address this link holds, and only a web address: "open" would run programs and files just as well.
  if (fields_.noOpen != 1 && IsWebAddress(fields_.url)) CurrentUrlOpener().open(fields_.url);
}

}  // namespace tvl
