#pragma once
// PressState: the hover and press state of a control that follows the mouse, and the step each element event
// takes it. Every such control keeps one and says only what a step means to it: what it shows and whom it tells.

namespace tvl {

// The state a control follows the mouse with, and the second argument of its state callback calls: the state
// entered, or kClicked after a release (the controls that report clicks).
namespace control_state {
inline constexpr int kNormal = 0;
inline constexpr int kHover = 1;
inline constexpr int kPressed = 2;
inline constexpr int kClicked = 4;
}  // namespace control_state

// What an element event is to a control that follows the mouse; Other for every event that is none of these.
enum class MouseStep { Other, Enter, Leave, Press, Release, DoubleClick };

class PressState {
 public:
  // Whether the second press of a double click presses the control again, as a push button's does, or leaves
  // the state as it is.
  enum class DoubleClick { KeepsState, Presses };

  PressState() = default;
  explicit PressState(DoubleClick doubleClick) : doubleClick_(doubleClick) {}

  // Entering hovers, leaving goes back to normal and a left press holds the state pressed. A release is the
  // control's click and leaves the state pressed until the mouse leaves or enters again: the window sends it to
  // the element under the mouse, wherever the press began, so a release elsewhere never reaches the control.
  // Closing is the control's own to answer; its destroy puts back a fresh state.
  MouseStep follow(int event);
  int state() const { return state_; }

 private:
  DoubleClick doubleClick_ = DoubleClick::KeepsState;
  int state_ = control_state::kNormal;
};

// Shows the image a step calls for, for a control drawn from state images. image(state) answers the image of
// control_state kNormal, kHover or kPressed (null when there is none); show(image) hands one to the element.
// Entering shows the hover image only when there is one and leaving shows the normal one; a press or a double
// click shows the pressed image and a release the hover one, each falling back to the normal image.
template <typename ImageOf, typename Show>
void ShowStateImage(MouseStep step, ImageOf image, Show show) {
  auto orNormal = [&image](int state) {
    auto* own = image(state);
    return own != nullptr ? own : image(control_state::kNormal);
  };
  switch (step) {
    case MouseStep::Enter:
      if (auto* hover = image(control_state::kHover); hover != nullptr) show(hover);
      break;
    case MouseStep::Leave: show(image(control_state::kNormal)); break;
    case MouseStep::Press:
    case MouseStep::DoubleClick: show(orNormal(control_state::kPressed)); break;
    case MouseStep::Release: show(orNormal(control_state::kHover)); break;
    case MouseStep::Other: break;
  }
}

}  // namespace tvl
