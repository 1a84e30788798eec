#pragma once
// The per-window module tables shared by all windows: the handlers that applications register for the window
// notifications raised by controls, and the minimised flag of each window.

#include "ui/runtime/bound_callable.h"
#include "ui/runtime/gdiplus_types.h"

#include <cstdint>
#include <vector>

namespace tvl {

// Window notification codes that controls raise.
namespace window_notification {
inline constexpr int kLeftDown = 2;
inline constexpr int kLeftUp = 3;
inline constexpr int kLeftDoubleClick = 4;
inline constexpr int kRightDown = 5;
inline constexpr int kRightUp = 6;
inline constexpr int kRightDoubleClick = 7;
inline constexpr int kMouseMove = 8;
}  // namespace window_notification

// The control kind that a notification names as its third argument (a Link reports as its Label; a Panel
// raises none).
namespace control_kind {
inline constexpr int kProgressStrip = 0;
inline constexpr int kLabel = 1;
inline constexpr int kButton = 2;
inline constexpr int kPicture = 3;
inline constexpr int kCheckBox = 5;
inline constexpr int kImageButton = 11;
}  // namespace control_kind

struct WindowNotificationEntry {
  BoundCallable handler;
  WindowHandle window = nullptr;
  int code = 0;
};

struct MinimisedEntry {
  WindowHandle window = nullptr;
  int minimised = 0;
};

std::vector<WindowNotificationEntry>& WindowNotificationTable();
std::vector<MinimisedEntry>& MinimisedWindowTable();

// Appends without checking for duplicates; the first matching entry is the one found.
void AddNotificationHandler(int code, WindowHandle window, BoundCallable handler);
// The handler of the first entry for (code, window), or an empty callable.
BoundCallable FindWindowHandler(int code, WindowHandle window);
// Calls the handler registered for code and the element's window with (element id, code, control kind,
// argument) and returns its result; 0 when the element or the handler is missing.
std::int32_t RaiseWindowNotification(int elementId, int code, int controlKind, std::int32_t argument);

void AddMinimisedEntry(WindowHandle window, int minimised);
// Sets the flag of every entry for the window.
void SetMinimised(WindowHandle window, int minimised);
// The flag of the first entry for the window; 0 when there is none.
int IsMinimised(WindowHandle window);

}  // namespace tvl
