// The hover and press state every control follows the mouse with: which state a sequence of element events
// leaves, and which state image each step shows. The controls' own tests cover what each one tells; these rows
// are the sequences they do not reach (a press carried out and back in, the second press of a double click).

#include "ui/controls/press_state.h"

#include "ui/runtime/element_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvl {
namespace {

namespace ev = element_event;
namespace cs = control_state;
using Step = MouseStep;
using DoubleClick = PressState::DoubleClick;

TEST(PressState, EachSequenceLeavesItsStateAndSteps) {
  struct Row {
    const char* name;
    DoubleClick doubleClick;
    std::vector<int> events;
    std::vector<Step> steps;
    int state;
  };
  const Row rows[] = {
      {"a release is a click and keeps the press", DoubleClick::KeepsState,
       {ev::kMouseEnter, ev::kLeftDown, ev::kLeftUp},
       {Step::Enter, Step::Press, Step::Release},
       cs::kPressed},
      {"pressed, carried out and back in, then released", DoubleClick::KeepsState,
       {ev::kMouseEnter, ev::kLeftDown, ev::kMouseLeave, ev::kMouseEnter, ev::kLeftUp},
       {Step::Enter, Step::Press, Step::Leave, Step::Enter, Step::Release},
       cs::kHover},
      {"pressed and carried out", DoubleClick::Presses,
       {ev::kMouseEnter, ev::kLeftDown, ev::kMouseLeave},
       {Step::Enter, Step::Press, Step::Leave},
       cs::kNormal},
      {"a double click presses a push button again", DoubleClick::Presses,
       {ev::kMouseEnter, ev::kLeftDown, ev::kLeftUp, ev::kMouseLeave, ev::kMouseEnter, ev::kLeftDoubleClick},
       {Step::Enter, Step::Press, Step::Release, Step::Leave, Step::Enter, Step::DoubleClick},
       cs::kPressed},
      {"a double click leaves other controls hovered", DoubleClick::KeepsState,
       {ev::kMouseEnter, ev::kLeftDown, ev::kLeftUp, ev::kMouseLeave, ev::kMouseEnter, ev::kLeftDoubleClick},
       {Step::Enter, Step::Press, Step::Release, Step::Leave, Step::Enter, Step::DoubleClick},
       cs::kHover},
      {"moves, the right button, the wheel and closing change nothing", DoubleClick::Presses,
       {ev::kMouseEnter, ev::kMouseMove, ev::kRightDown, ev::kRightUp, ev::kRightDoubleClick, ev::kWheel,
        ev::kMoved, ev::kClosing},
       {Step::Enter, Step::Other, Step::Other, Step::Other, Step::Other, Step::Other, Step::Other, Step::Other},
       cs::kHover},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PressState press(row.doubleClick);
    std::vector<Step> steps;
    for (int event : row.events) steps.push_back(press.follow(event));
    EXPECT_EQ(steps, row.steps);
    EXPECT_EQ(press.state(), row.state);
  }
}

TEST(ShowStateImage, AMissingImageFallsBackToNormalExceptOnEntering) {
  // Stand-ins for images: the state's name, empty where the control has no image for it.
  struct Row {
    const char* name;
    Step step;
    bool withStateImages;
    std::string shown;  // what the element shows afterwards; it showed "before" until then
  };
  const Row rows[] = {
      {"enter", Step::Enter, true, "hover"},
      {"enter without a hover image keeps the look", Step::Enter, false, "before"},
      {"leave", Step::Leave, true, "normal"},
      {"press", Step::Press, true, "pressed"},
      {"press without a pressed image", Step::Press, false, "normal"},
      {"double click", Step::DoubleClick, true, "pressed"},
      {"release", Step::Release, true, "hover"},
      {"release without a hover image", Step::Release, false, "normal"},
      {"other", Step::Other, true, "before"},
  };
  const std::string names[] = {"normal", "hover", "pressed"};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string shown = "before";
    ShowStateImage(
        row.step,
        [&](int state) -> const std::string* {
          return state == cs::kNormal || row.withStateImages ? &names[state] : nullptr;
        },
        [&](const std::string* image) { shown = *image; });
    EXPECT_EQ(shown, row.shown);
  }
}

}  // namespace
}  // namespace tvl
