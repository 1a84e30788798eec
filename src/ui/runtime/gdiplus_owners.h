#pragma once
// One owner per kind of GDI+ object, so every object made while painting is released on every path.

#include "base/unique_handle.h"
#include "ui/runtime/gdiplus_functions.h"

namespace tvl {

// Delete is the gdip pointer that releases an Object, bound before any object exists.
template <typename Object, auto& Delete>
struct GdipTraits {
  using Handle = Object*;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { Delete(handle); }
};

using GdipImage = UniqueHandle<GdipTraits<Gdiplus::GpImage, gdip::GdipDisposeImage>>;
using GdipGraphics = UniqueHandle<GdipTraits<Gdiplus::GpGraphics, gdip::GdipDeleteGraphics>>;
using GdipBrush = UniqueHandle<GdipTraits<Gdiplus::GpBrush, gdip::GdipDeleteBrush>>;
using GdipPen = UniqueHandle<GdipTraits<Gdiplus::GpPen, gdip::GdipDeletePen>>;
using GdipFont = UniqueHandle<GdipTraits<Gdiplus::GpFont, gdip::GdipDeleteFont>>;
using GdipFontFamily = UniqueHandle<GdipTraits<Gdiplus::GpFontFamily, gdip::GdipDeleteFontFamily>>;
using GdipPath = UniqueHandle<GdipTraits<Gdiplus::GpPath, gdip::GdipDeletePath>>;
using GdipMatrix = UniqueHandle<GdipTraits<Gdiplus::GpMatrix, gdip::GdipDeleteMatrix>>;
using GdipStringFormat = UniqueHandle<GdipTraits<Gdiplus::GpStringFormat, gdip::GdipDeleteStringFormat>>;
using GdipImageAttributes =
    UniqueHandle<GdipTraits<Gdiplus::GpImageAttributes, gdip::GdipDisposeImageAttributes>>;

// A bitmap is an image to GDI+; the owner keeps the bitmap type for the bitmap calls.
struct GdipBitmapTraits {
  using Handle = Gdiplus::GpBitmap*;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { gdip::GdipDisposeImage(handle); }
};
using GdipBitmap = UniqueHandle<GdipBitmapTraits>;

// The GDI+ session: GdiplusShutdown with the startup token.
struct GdiplusLibraryTraits {
  using Handle = ULONG_PTR;
  static Handle Invalid() { return 0; }
  static void Close(Handle token) { gdip::GdiplusShutdown(token); }
};
using GdiplusLibrary = UniqueHandle<GdiplusLibraryTraits>;

// Undoes a clip on scope exit.
class ClipScope {
 public:
  explicit ClipScope(Gdiplus::GpGraphics* graphics) : graphics_(graphics) {}
  ~ClipScope() { gdip::GdipResetClip(graphics_); }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

 private:
  Gdiplus::GpGraphics* graphics_;
};

}  // namespace tvl
