#pragma once
// Owners of the device contexts and selections GDI drawing needs. Each stores what its release needs: the
// window a GetDC came from, the object a selection replaced. None of their releases changes the last error.
// Windows only.

#include "base/last_error.h"
#include "base/unique_handle.h"

#include <utility>

#include <windows.h>

namespace tvl {

// CreateCompatibleDC; DeleteDC.
using UniqueMemoryDc = UniqueHandle<ReleasedBy<HDC, ::DeleteDC>>;

// CreateDIBSection, CreateFontW, CreateSolidBrush; DeleteObject. Must not be selected into a DC by then.
using UniqueBitmap = UniqueHandle<ReleasedBy<HBITMAP, ::DeleteObject>>;
using UniqueFont = UniqueHandle<ReleasedBy<HFONT, ::DeleteObject>>;
using UniqueBrush = UniqueHandle<ReleasedBy<HBRUSH, ::DeleteObject>>;
// CreateRoundRectRgn and friends; DeleteObject. SetWindowRgn takes it over on success: release() it then.
using UniqueRegion = UniqueHandle<ReleasedBy<HRGN, ::DeleteObject>>;

// GetDC(window); ReleaseDC(window, dc). A null window asks for the screen's DC.
class WindowDc {
 public:
  WindowDc() = default;
  explicit WindowDc(HWND window) : window_(window), dc_(::GetDC(window)) {}
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  WindowDc(WindowDc&& other) noexcept
      : window_(std::exchange(other.window_, nullptr)), dc_(std::exchange(other.dc_, nullptr)) {}
  WindowDc& operator=(WindowDc&& other) noexcept {
    if (this != &other) {
      reset();
      window_ = std::exchange(other.window_, nullptr);
      dc_ = std::exchange(other.dc_, nullptr);
    }
    return *this;
  }
  ~WindowDc() { reset(); }

  HDC get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

  void reset() {
    if (HDC dc = std::exchange(dc_, nullptr)) {
      LastErrorKept kept;
      ::ReleaseDC(window_, dc);
    }
  }

 private:
  HWND window_ = nullptr;
  HDC dc_ = nullptr;
};

// SelectObject(dc, object); selecting the replaced object back, so that the object is no longer selected when
// its own owner deletes it (GDI won't delete a selected bitmap). A null object selects nothing.
class SelectedObject {
 public:
  SelectedObject() = default;
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc) {
    if (object != nullptr) {
      HGDIOBJ previous = ::SelectObject(dc, object);
      if (previous != nullptr && previous != HGDI_ERROR) previous_ = previous;
    }
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;
  SelectedObject(SelectedObject&& other) noexcept
      : dc_(std::exchange(other.dc_, nullptr)), previous_(std::exchange(other.previous_, nullptr)) {}
  SelectedObject& operator=(SelectedObject&& other) noexcept {
    if (this != &other) {
      reset();
      dc_ = std::exchange(other.dc_, nullptr);
      previous_ = std::exchange(other.previous_, nullptr);
    }
    return *this;
  }
  ~SelectedObject() { reset(); }

  // Takes over a selection made earlier, whose replaced object was previous (nothing for a null one).
  static SelectedObject Adopt(HDC dc, HGDIOBJ previous) {
    SelectedObject selection;
    selection.dc_ = dc;
    selection.previous_ = previous;
    return selection;
  }

  // Whether the selection took place.
  explicit operator bool() const { return previous_ != nullptr; }

  // Leaves the object selected; returns the object to select back later.
  HGDIOBJ release() {
    dc_ = nullptr;
    return std::exchange(previous_, nullptr);
  }

  void reset() {
    if (HGDIOBJ previous = std::exchange(previous_, nullptr)) {
      LastErrorKept kept;
      ::SelectObject(dc_, previous);
    }
  }

 private:
  HDC dc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// BeginPaint; EndPaint. Every WM_PAINT needs one, even one that draws nothing, or the window is never
// validated and the message comes again at once.
class PaintDc {
 public:
  explicit PaintDc(HWND window) : window_(window) { ::BeginPaint(window, &paint_); }
  PaintDc(const PaintDc&) = delete;
  PaintDc& operator=(const PaintDc&) = delete;
  ~PaintDc() {
    if (paint_.hdc != nullptr) {
      LastErrorKept kept;
      ::EndPaint(window_, &paint_);
    }
  }

  HDC get() const { return paint_.hdc; }
  const RECT& updateRect() const { return paint_.rcPaint; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
};

}  // namespace tvl
