#pragma once
// GdiplusState: the GDI+ session of the process and the default pen, brush, font and string format that every
// painter falls back on. Constructed once at start-up before any window; its destruction shuts GDI+ down, so
// it must outlive the last paint.

#include "ui/runtime/gdiplus_owners.h"

namespace tvl {

class GdiplusState {
 public:
  // Starts GDI+, makes the defaults and seeds the element id counter. A failed start is not reported: the
  // defaults are then null and every later GDI+ call fails quietly.
  GdiplusState();
  ~GdiplusState();
  GdiplusState(const GdiplusState&) = delete;
  GdiplusState& operator=(const GdiplusState&) = delete;

  bool started() const { return static_cast<bool>(library_); }
  Gdiplus::GpPen* defaultPen() const { return pen_.get(); }
  Gdiplus::GpBrush* defaultBrush() const { return brush_.get(); }
  Gdiplus::GpFont* defaultFont() const { return font_.get(); }
  Gdiplus::GpStringFormat* defaultStringFormat() const { return format_.get(); }

 private:
  // Declared first so that it is destroyed last: every default must be gone before GdiplusShutdown.
  GdiplusLibrary library_;
  GdipPen pen_;
  GdipBrush brush_;
  GdipFont font_;
  GdipStringFormat format_;
};

// The state constructed at start-up; null before it exists and after it is destroyed.
const GdiplusState* CurrentGdiplusState();

}  // namespace tvl
