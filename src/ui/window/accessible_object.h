#pragma once
// A scene window as screen readers see it: the window answers WM_GETOBJECT for its client area with an
// IAccessible whose children are its elements that have a role (see accessible_children.h), followed by its
// native child windows. Every answer is read from the element table when it is asked for, on the window's own
// thread; actions asked for by a reader are posted back to the window and carried out by its procedure as a
// key press would. The window tells readers of focus moves at once and of other changes after the presentation
// that showed them. Oleacc is loaded from the system folder when a reader first asks. Windows only.

#include <windows.h>

namespace tvl {

// The work a scene window is asked to do through AccessibleMessage(): wParam is one of these, lParam an element
// id where the work names one.
enum class AccessibleWork : WPARAM { Announce = 1, DefaultAction = 2, TakeFocus = 3 };

// The registered message that carries AccessibleWork; 0 if it could not be registered.
UINT AccessibleMessage();

// Answers WM_GETOBJECT for the client area (result: what the window procedure returns); false for any other
// object, which the window's own procedure then answers.
bool AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam, LRESULT& result);

// The element holding the keyboard focus in the window: its focused element when the window itself has the
// focus, the element whose native window has it, else 0.
int FocusedElement(HWND window);

// The focus moved to the element (or, for 0, to the window itself).
void AnnounceFocus(HWND window, int id);

// After a presentation: once a reader has asked for the window, has the window tell it what changed (the
// Announce work, posted once however many presentations come before it is handled).
void NoteAccessibleChange(HWND window);

// The Announce work: raises the events that turn what readers were last told into what the window shows now. A
// progress value alone is told at most four times a second.
void AnnounceAccessibleChanges(HWND window);

// The window is going: what was kept for its readers is freed.
void ForgetAccessible(HWND window);

}  // namespace tvl
