// The scene window procedure: hit-tests mouse messages, keeps the hovered, pressed and focused element in window
// properties and raises the matching element events. Keys move the focus through the elements Tab visits and
// press the focused or default element through the same events a click raises.

#include "ui/window/scene_window_procedure.h"

#include "base/callback_guard.h"
#include "base/gdi_handles.h"
#include "ui/runtime/element_core.h"
#include "ui/runtime/element_table.h"
#include "ui/runtime/window_tables.h"
#include "ui/window/accessible_object.h"
#include "ui/window/double_click.h"
#include "ui/window/focus_order.h"
#include "ui/window/hit_test.h"
#include "ui/window/window_binding.h"
#include "ui/window/window_properties.h"
#include "ui/window/window_property_access.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tvl {
namespace {

namespace p = window_property;
namespace ev = element_event;

constexpr DWORD kHoverTimeMs = 10;

// Mouse positions are the unsigned 16-bit halves of lParam, with no sign extension.
double LowWord(LPARAM lParam) { return static_cast<double>(static_cast<std::uint32_t>(lParam) & 0xFFFF); }
double HighWord(LPARAM lParam) { return static_cast<double>((static_cast<std::uint32_t>(lParam) >> 16) & 0xFFFF); }

std::int32_t Arg(WPARAM value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }
std::int32_t Arg(LPARAM value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

struct Hit {
  TablePosition position = 0;
  int id = 0;
  std::int32_t localPoint = 0;
};

Hit HitAt(HWND window, double x, double y) {
  Hit hit;
  hit.position = HitTest(ElementTable(), window, x, y);
  if (hit.position != 0) {
    const Element& element = ElementAt(hit.position);
    hit.id = element.id;
    hit.localPoint = PackedLocalPoint(element.visibleRect, x, y);
  }
  return hit;
}

Hit HitAtMessagePoint(HWND window, LPARAM lParam) { return HitAt(window, LowWord(lParam), HighWord(lParam)); }

void SendToId(int id, int event, std::int32_t first, std::int32_t second) {
  SendEvent(FindElement(id), event, first, second);
}

// Clears the hovered element and tells it the mouse left.
void LeaveHovered(HWND window, std::int32_t keyState) {
  int hovered = GetWindowInt(window, p::kHovered);
  if (hovered == 0) return;
  SetWindowProperty(window, p::kHovered, 0);
  SendToId(hovered, ev::kMouseLeave, keyState, 0);
}

void OnMouseMove(HWND window, WPARAM wParam, LPARAM lParam) {
  if (GetWindowInt(window, p::kMouseInside) == 0) {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_HOVER | TME_LEAVE;
    track.hwndTrack = window;
    track.dwHoverTime = kHoverTimeMs;
    ::TrackMouseEvent(&track);
  }
  Hit hit = HitAtMessagePoint(window, lParam);
  if (hit.position == 0) {
    LeaveHovered(window, Arg(wParam));
    SetWindowProperty(window, p::kPressed, 0);
    return;
  }
  if (hit.id != GetWindowInt(window, p::kHovered)) {
    LeaveHovered(window, Arg(wParam));
    SetWindowProperty(window, p::kHovered, hit.id);
    SendToId(hit.id, ev::kMouseEnter, Arg(wParam), 0);
  }
  SendToId(hit.id, ev::kMouseMove, hit.localPoint, GetWindowInt(window, p::kPressed));
}

// Puts the focus mark where the focus is, once keys are in use: the element's hover look and its dotted frame.
void RefreshFocusMark(HWND window) {
  const int wanted = GetWindowInt(window, p::kFocusMarksShown) == 1
                         ? FocusMarkTarget(ElementTable(), window, GetWindowInt(window, p::kFocused))
                         : 0;
  const int marked = GetWindowInt(window, p::kFocusMarked);
  if (wanted == marked) return;
  SetWindowProperty(window, p::kFocusMarked, wanted);
  const int hovered = GetWindowInt(window, p::kHovered);
  if (marked != 0) {
    SetFocusMarked(marked, 0);
    if (marked != hovered) SendToId(marked, ev::kMouseLeave, 0, 0);
  }
  if (wanted != 0) {
    SetFocusMarked(wanted, 1);
    if (wanted != hovered) SendToId(wanted, ev::kMouseEnter, 0, 0);
  }
}

void MoveFocus(HWND window, int id) {
  const int focused = GetWindowInt(window, p::kFocused);
  if (focused != id) {
    if (focused != 0) {
      SetWindowProperty(window, p::kFocused, 0);
      SendToId(focused, ev::kFocus, 0, 0);
    }
    SetWindowProperty(window, p::kFocused, id);
    SendToId(id, ev::kFocus, 2, 0);
  }
  // An element a native window stands for hands the keyboard to it; leaving it takes the keyboard back.
  const Element* element = FindElementRecord(id);
  HWND native = element != nullptr ? static_cast<HWND>(element->keyboard.keyboardWindow) : nullptr;
  if (native != nullptr) {
    ::SetFocus(native);
  } else {
    if (::GetFocus() != window) ::SetFocus(window);
    AnnounceFocus(window, id);
  }
}

// A press by key: the events of a press and a release on the element, so its own click handling answers.
void Press(HWND window, int id) {
  if (id == 0) return;
  SetWindowProperty(window, p::kPressed, id);
  SendToId(id, ev::kLeftDown, 0, id);
  SendToId(id, ev::kLeftUp, id, 0);
  SetWindowProperty(window, p::kPressed, 0);
}

// Keys reach the window itself, or come on from a native window an element stands for (which then has the
// keyboard focus, whatever the focus property says).
void OnKeyDown(HWND window, WPARAM key, LPARAM lParam) {
  constexpr LPARAM kRepeat = LPARAM{1} << 30;
  if ((lParam & kRepeat) != 0) return;
  SetWindowProperty(window, p::kFocusMarksShown, 1);
  const ElementList& table = ElementTable();
  int focused = ElementHoldingNativeFocus(table, window, ::GetFocus());
  if (focused == 0) focused = GetWindowInt(window, p::kFocused);
  switch (key) {
    case VK_TAB: {
      const bool backwards = ::GetKeyState(VK_SHIFT) < 0;
      if (int next = NextInFocusOrder(FocusOrder(table, window), focused, backwards); next != 0) {
        MoveFocus(window, next);
      }
      break;
    }
    case VK_SPACE:
      Press(window, SpaceTarget(table, window, focused));
      break;
    case VK_RETURN:
      Press(window, EnterTarget(table, window, focused));
      break;
    default:
      break;
  }
  // The window may be gone after a press.
  if (::IsWindow(window)) RefreshFocusMark(window);
}

PressMark PressAt(int element, std::uint32_t time, LPARAM point) {
  return {element, time, static_cast<int>(LowWord(point)), static_cast<int>(HighWord(point))};
}

DoubleClickRule SystemDoubleClickRule() {
  return {::GetDoubleClickTime(), ::GetSystemMetrics(SM_CXDOUBLECLK), ::GetSystemMetrics(SM_CYDOUBLECLK)};
}

// True when the press is to be dropped: the second press of a double click whose first press hit another element.
// The first click hid or replaced what it pressed (the options button gives way to the options), and the element
// that appeared under the pointer was never aimed at. The press is remembered for the next one to be judged
// against; one that completed a double click is forgotten, so that a third press begins anew, as the system
// counts them.
bool IsStrayPress(HWND window, int element, LPARAM lParam) {
  const PressMark first = PressAt(GetWindowInt(window, p::kLastPress),
                                  static_cast<std::uint32_t>(GetWindowProperty(window, p::kLastPressTime)),
                                  static_cast<LPARAM>(GetWindowProperty(window, p::kLastPressPoint)));
  const PressMark press = PressAt(element, static_cast<std::uint32_t>(::GetMessageTime()), lParam);
  const DoubleClickRule rule = SystemDoubleClickRule();
  const bool completes = CompletesDoubleClick(first, press, rule);
  SetWindowProperty(window, p::kLastPress, completes ? 0 : element);
  SetWindowProperty(window, p::kLastPressTime, static_cast<std::intptr_t>(press.time));
  SetWindowProperty(window, p::kLastPressPoint, static_cast<std::intptr_t>(lParam));
  return completes && IsStrayDoubleClick(first, press, rule);
}

void OnLeftDown(HWND window, LPARAM lParam) {
  Hit hit = HitAtMessagePoint(window, lParam);
  if (IsStrayPress(window, hit.id, lParam)) {
    SetWindowProperty(window, p::kStrayPress, 1);
    SetWindowProperty(window, p::kPressed, 0);
    return;
  }
  // A dropped press whose release went elsewhere leaves no mark on this one.
  SetWindowProperty(window, p::kStrayPress, 0);
  if (hit.position == 0) return;
  SetWindowProperty(window, p::kPressed, hit.id);
  SendToId(hit.id, ev::kLeftDown, hit.localPoint, hit.id);
  int focused = GetWindowInt(window, p::kFocused);
  if (focused == hit.id) return;
  if (focused != 0) {
    SetWindowProperty(window, p::kFocused, 0);
    SendToId(focused, ev::kFocus, 0, 0);
  }
  SetWindowProperty(window, p::kFocused, hit.id);
  SendToId(hit.id, ev::kFocus, 2, 0);
  RefreshFocusMark(window);
  AnnounceFocus(window, hit.id);
}

void OnLeftUp(HWND window, LPARAM lParam) {
  if (GetWindowInt(window, p::kStrayPress) == 1) {
    SetWindowProperty(window, p::kStrayPress, 0);
    return;
  }
  Hit hit = HitAtMessagePoint(window, lParam);
  if (hit.position == 0) return;
  SendToId(hit.id, ev::kLeftUp, GetWindowInt(window, p::kPressed), hit.localPoint);
  SetWindowProperty(window, p::kPressed, 0);
}

void OnMouseLeave(HWND window) {
  SetWindowProperty(window, p::kMouseInside, 0);
  LeaveHovered(window, 0);
  SetWindowProperty(window, p::kPressed, 0);
}

// Double clicks and the right button: the element under the mouse gets the event, nothing else changes.
void OnButton(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Hit hit = HitAtMessagePoint(window, lParam);
  if (hit.position == 0) return;
  switch (message) {
    case WM_LBUTTONDBLCLK:
      SendToId(hit.id, ev::kLeftDoubleClick, Arg(wParam), hit.localPoint);
      break;
    case WM_RBUTTONDOWN:
      SendToId(hit.id, ev::kRightDown, hit.localPoint, hit.id);
      break;
    case WM_RBUTTONUP:
      SendToId(hit.id, ev::kRightUp, Arg(wParam), hit.localPoint);
      break;
    case WM_RBUTTONDBLCLK:
      SendToId(hit.id, ev::kRightDoubleClick, Arg(wParam), hit.localPoint);
      break;
    default:
      break;
  }
}

// The wheel message carries a screen position.
void OnWheel(HWND window, WPARAM wParam, LPARAM lParam) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  Hit hit = HitAt(window, LowWord(lParam) - rect.left, HighWord(lParam) - rect.top);
  if (hit.position != 0) SendToId(hit.id, ev::kWheel, Arg(wParam), Arg(lParam));
}

void OnChar(HWND window, WPARAM wParam, LPARAM lParam) {
  int focused = GetWindowInt(window, p::kFocused);
  if (focused != 0) SendToId(focused, ev::kCharacter, Arg(wParam), Arg(lParam));
}

// Work a screen reader asked for, on the window's own thread. A press or a focus move goes only to an element
// the keyboard could reach now: the reader may have read the page before it changed.
void OnAccessibleWork(HWND window, WPARAM work, LPARAM lParam) {
  const int id = static_cast<int>(lParam);
  switch (static_cast<AccessibleWork>(work)) {
    case AccessibleWork::Announce:
      AnnounceAccessibleChanges(window);
      return;
    case AccessibleWork::DefaultAction: {
      const Element* element = FindElementRecord(id);
      if (element == nullptr || element->window != window || element->unavailable != 0 || !IsShown(id)) return;
      Press(window, id);
      break;
    }
    case AccessibleWork::TakeFocus: {
      const std::vector<int> order = FocusOrder(ElementTable(), window);
      if (std::find(order.begin(), order.end(), id) == order.end()) return;
      MoveFocus(window, id);
      break;
    }
  }
  if (::IsWindow(window)) RefreshFocusMark(window);
}

void PresentPainted(HWND window) {
  const PaintDc paint(window);
  PresentWindow(window);
}

void HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY || message == WM_CLOSE) ReleaseWindow(window);
  if (message != 0 && message == AccessibleMessage()) {
    OnAccessibleWork(window, wParam, lParam);
    return;
  }
  if (GetWindowInt(window, p::kSuppressRedraw) == 1) return;
  if (message == WM_MOUSEWHEEL) OnWheel(window, wParam, lParam);

  const bool layered = GetWindowInt(window, p::kLayered) == 1;
  switch (message) {
    case WM_PAINT:
      if (!layered) PresentPainted(window);
      break;
    case WM_CHAR:
      OnChar(window, wParam, lParam);
      break;
    case WM_KEYDOWN:
      OnKeyDown(window, wParam, lParam);
      break;
    case WM_MOUSEMOVE:
      OnMouseMove(window, wParam, lParam);
      break;
    case WM_LBUTTONDOWN:
      OnLeftDown(window, lParam);
      break;
    case WM_LBUTTONUP:
      OnLeftUp(window, lParam);
      break;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      OnButton(window, message, wParam, lParam);
      break;
    case WM_MOUSEHOVER:
      SetWindowProperty(window, p::kMouseInside, 1);
      break;
    case WM_MOUSELEAVE:
      OnMouseLeave(window);
      break;
    default:
      break;
  }

  if (message == WM_SIZE && wParam != SIZE_MINIMIZED) {
    if (GetWindowInt(window, p::kFirstSize) != 0) {
      RebuildSurfaces(window);
    } else {
      // The attach already made surfaces of the current size.
      SetWindowProperty(window, p::kFirstSize, 1);
    }
  }
  if (message == WM_SYSCOMMAND) {
    if (wParam == SC_MINIMIZE) SetMinimised(window, 1);
    if (wParam == SC_RESTORE) SetMinimised(window, 0);
  }
  if (message == WM_SIZE) {
    if (!layered) {
      PresentPainted(window);
    } else if (IsMinimised(window) == 0) {
      PresentWindow(window);
    }
  }
}

}  // namespace

LRESULT CALLBACK SceneWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETOBJECT) {
    LRESULT answer = 0;
    bool answered = false;
    GuardCallback("the scene's accessible object", [&] { answered = AnswerGetObject(window, wParam, lParam, answer); });
    if (answered) return answer;
  }
  // The scene only watches the messages: each one goes on to the previous procedure whatever happened here.
  GuardCallback("the scene's window procedure", [&] { HandleMessage(window, message, wParam, lParam); });
  auto previous = GetWindowPointer<WNDPROC>(window, p::kPreviousProcedure);
  LRESULT result = previous ? ::CallWindowProcW(previous, window, message, wParam, lParam)
                            : ::DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    ForgetAccessible(window);
    // The last message a window receives: leave no property behind.
    for (const char16_t* name : p::kAll) RemoveWindowProperty(window, name);
  }
  return result;
}

}  // namespace tvl
