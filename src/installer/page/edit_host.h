#pragma once
// The edit host window: a small ordinary window holding one edit box, kept over the folder row of the page. The
// page is a layered window, which cannot show native child controls, so the folder is typed here.

#include "base/gdi_handles.h"

#include <functional>
#include <string>
#include <string_view>

#include <windows.h>

namespace tvl {

class EditHost {
 public:
  // Called with the edit box's text (code-page-936) on every change of it.
  using Edited = std::function<void(const std::string& text)>;

  EditHost() = default;
  // The window procedure reaches this object through the window, so it stays where it was made.
  EditHost(const EditHost&) = delete;
  EditHost& operator=(const EditHost&) = delete;
  ~EditHost();

  // Places and shows the window when it exists. Otherwise creates it, owned by main: the text goes into the box
  // (which reports one change), the box takes the keyboard focus and the window is placed and shown. Tab, Enter
  // and Esc in the box, and a close request (Alt+F4), are main's.
  void show(HWND main, std::string_view text, Edited onEdited);
  // Moves the window to main's left + 75 and main's top + its height - 93 (screen coordinates, size kept).
  void place();
  void hide();
  // Replaces the box's text, which reports one change.
  void setText(std::string_view text);
  std::string text() const;
  HWND window() const { return window_; }
  HWND editBox() const { return editBox_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The edit box's own procedure under ours: Tab, Enter and Esc go on to the page.
  static LRESULT CALLBACK EditBoxProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  bool create(HWND main);

  HWND main_ = nullptr;
  HWND window_ = nullptr;
  HWND editBox_ = nullptr;
  WNDPROC editBoxProcedure_ = nullptr;
  UniqueFont font_;
  UniqueBrush background_;
  bool activatedOnce_ = false;
  Edited onEdited_;
};

}  // namespace tvl
