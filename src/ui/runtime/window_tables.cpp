#include "ui/runtime/window_tables.h"

#include "ui/runtime/element_table.h"

#include <utility>

namespace tvl {

std::vector<WindowNotificationEntry>& WindowNotificationTable() {
  static std::vector<WindowNotificationEntry> table;
  return table;
}

std::vector<MinimisedEntry>& MinimisedWindowTable() {
  static std::vector<MinimisedEntry> table;
  return table;
}

void AddNotificationHandler(int code, WindowHandle window, BoundCallable handler) {
  WindowNotificationTable().push_back({std::move(handler), window, code});
}

BoundCallable FindWindowHandler(int code, WindowHandle window) {
  for (const WindowNotificationEntry& entry : WindowNotificationTable()) {
    if (entry.code == code && entry.window == window) return entry.handler;
  }
  return {};
}

std::int32_t RaiseWindowNotification(int elementId, int code, int controlKind, std::int32_t argument) {
  WindowHandle window = ElementWindow(elementId);
  if (window == nullptr) return 0;
  BoundCallable handler = FindWindowHandler(code, window);
  // The handler may change the tables; it holds its own copy of the callable.
  return handler.invoke({elementId, code, controlKind, argument});
}

void AddMinimisedEntry(WindowHandle window, int minimised) { MinimisedWindowTable().push_back({window, minimised}); }

void SetMinimised(WindowHandle window, int minimised) {
  for (MinimisedEntry& entry : MinimisedWindowTable()) {
    if (entry.window == window) entry.minimised = minimised;
  }
}

int IsMinimised(WindowHandle window) {
  for (const MinimisedEntry& entry : MinimisedWindowTable()) {
    if (entry.window == window) return entry.minimised;
  }
  return 0;
}

}  // namespace tvl
