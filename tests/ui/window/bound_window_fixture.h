#pragma once
// A real test window bound by the window binding, with elements whose handlers record every event they get.

#include "ui_test_support.h"

#include "ui/runtime/element_core.h"
#include "ui/runtime/element_table.h"
#include "ui/runtime/window_tables.h"
#include "ui/window/window_binding.h"
#include "ui/window/window_properties.h"
#include "ui/window/window_property_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

namespace tvl::test {

struct EventRecord {
  int id;
  int code;
  int first;
  int second;
  friend bool operator==(const EventRecord&, const EventRecord&) = default;
};

inline void PrintTo(const EventRecord& e, std::ostream* out) {
  *out << "{" << e.id << ", " << e.code << ", " << e.first << ", " << e.second << "}";
}

inline int Packed(int x, int y) { return y * 65536 + x; }

class BoundWindowTest : public testing::Test {
 protected:
  static constexpr int kLeft = 100;
  static constexpr int kTop = 100;

  void attach(Layered layered, int width = 300, int height = 200) {
    window = std::make_unique<TestWindow>(kLeft, kTop, width, height);
    root = AttachWindow(window->get(), layered);
  }
  HWND hwnd() const { return window->get(); }

  int box(int parent, FloatRect rect, Argb fill, int mouseTransparent = 0) {
    int id = CreateElement(parent, rect.left, rect.top, rect.width, rect.height, mouseTransparent);
    SetFillColour(id, fill);
    SetVisible(id, 1);
    return id;
  }

  void record(int id, std::initializer_list<int> codes) {
    for (int code : codes) {
      SetHandler(id, code, MakeBoundCallable(4, [this](const CallArguments& a) {
        events.push_back({a[0], a[1], a[2], a[3]});
        return 0;
      }));
    }
  }

  LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) { return ::SendMessageW(hwnd(), message, wParam, lParam); }
  // A sent message keeps the time of the last one taken from the queue, so two sent presses look as quick as a
  // double click; a press that stands for one made later forgets the one before.
  void forgetLastPress() { RemoveWindowProperty(hwnd(), window_property::kLastPress); }
  static LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

  std::intptr_t property(const char16_t* name) const {
    return reinterpret_cast<std::intptr_t>(::GetPropW(hwnd(), reinterpret_cast<const wchar_t*>(name)));
  }

  // Declared before the window: closing handlers still record while the window is destroyed.
  std::vector<EventRecord> events;
  std::unique_ptr<TestWindow> window;
  int root = 0;
};

// One call out of a control: a state callback call 'S' (id, state, and the state's two arguments) or a window
// notification 'N' (id, code, control kind, argument).
struct ControlCall {
  char kind;
  int id;
  int second;
  int third;
  int fourth;
  friend bool operator==(const ControlCall&, const ControlCall&) = default;
};

inline void PrintTo(const ControlCall& c, std::ostream* out) {
  *out << c.kind << "{" << c.id << ", " << c.second << ", " << c.third << ", " << c.fourth << "}";
}

// A bound window whose mouse notifications, and the calls of the state callbacks a case hands out, land in
// `calls` in the order they were made.
class NotifiedWindowTest : public BoundWindowTest {
 protected:
  void attachNotified(Layered layered) {
    attach(layered);
    for (int code = window_notification::kLeftDown; code <= window_notification::kMouseMove; ++code) {
      AddNotificationHandler(code, hwnd(), MakeBoundCallable(4, [this](const CallArguments& a) {
                               calls.push_back({'N', a[0], a[1], a[2], a[3]});
                               return 0;
                             }));
    }
  }

  void TearDown() override {
    // The table is process-wide and a later window may get this handle again.
    if (window) {
      std::erase_if(WindowNotificationTable(),
                    [this](const WindowNotificationEntry& entry) { return entry.window == hwnd(); });
    }
  }

  BoundCallable stateRecorder() {
    return MakeBoundCallable(4, [this](const CallArguments& a) {
      calls.push_back({'S', a[0], a[1], a[2], a[3]});
      return 0;
    });
  }

  std::vector<ControlCall> calls;
};

}  // namespace tvl::test
