#include "ui/controls/press_state.h"

#include "ui/runtime/element_core.h"

namespace tvl {

MouseStep PressState::follow(int event) {
  namespace ev = element_event;
  switch (event) {
    case ev::kMouseEnter:
      state_ = control_state::kHover;
      return MouseStep::Enter;
    case ev::kMouseLeave:
      state_ = control_state::kNormal;
      return MouseStep::Leave;
    case ev::kLeftDown:
      state_ = control_state::kPressed;
      return MouseStep::Press;
    case ev::kLeftUp: return MouseStep::Release;
    case ev::kLeftDoubleClick:
      if (doubleClick_ == DoubleClick::Presses) state_ = control_state::kPressed;
      return MouseStep::DoubleClick;
    default: return MouseStep::Other;
  }
}

}  // namespace tvl
