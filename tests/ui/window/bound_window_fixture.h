#pragma once
// A real test window bound by the window binding, with elements whose handlers record every event they get.

#include "ui_test_support.h"

#include "ui/runtime/element_core.h"
#include "ui/runtime/element_table.h"
#include "ui/window/window_binding.h"
#include "ui/window/window_properties.h"
#include "ui/window/window_property_access.h"

#include <gtest/gtest.h>

#include <memory>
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

}  // namespace tvl::test
