#pragma once
// The GDI+ calls we make, as pointers bound at run time. GDI+ is not one of the DLLs Windows always takes from
// its system folder, so no program of ours imports it: BindGdiplus takes it from there (base/system_library.h)
// and fills every pointer, and GdiplusState binds before it starts GDI+. Called as gdip::GdipCreatePath(...);
// a GDI+ function missing from the list below does not compile, so none is ever imported by mistake.

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#define TVL_GDIPLUS_FUNCTIONS(X) \
  X(GdipAddPathString) X(GdipAlloc) X(GdipBitmapGetPixel) X(GdipBitmapLockBits) X(GdipBitmapUnlockBits) \
  X(GdipCloneBitmapArea) X(GdipCreateBitmapFromScan0) X(GdipCreateFont) X(GdipCreateFontFamilyFromName) \
  X(GdipCreateFontFromLogfontW) X(GdipCreateFromHDC) X(GdipCreateImageAttributes) X(GdipCreateLineBrush) \
  X(GdipCreateMatrix) X(GdipCreatePath) X(GdipCreatePen1) X(GdipCreateSolidFill) X(GdipCreateStringFormat) \
  X(GdipCreateTexture) X(GdipDeleteBrush) X(GdipDeleteFont) X(GdipDeleteFontFamily) X(GdipDeleteGraphics) \
  X(GdipDeleteMatrix) X(GdipDeletePath) X(GdipDeletePen) X(GdipDeleteStringFormat) X(GdipDisposeImage) \
  X(GdipDisposeImageAttributes) X(GdipDrawImageRectRect) X(GdipDrawPath) X(GdipDrawRectangle) X(GdipDrawString) \
  X(GdipFillRectangle) X(GdipFlush) X(GdipFree) X(GdipGetFamily) X(GdipGetFamilyName) X(GdipGetFontSize) \
  X(GdipGetFontStyle) X(GdipGetImageEncoders) X(GdipGetImageEncodersSize) X(GdipGetImageGraphicsContext) \
  X(GdipGetImageHeight) X(GdipGetImagePixelFormat) X(GdipGetImageType) X(GdipGetImageWidth) X(GdipGetPenColor) \
  X(GdipGetPenWidth) X(GdipGetPropertyItem) X(GdipGetPropertyItemSize) X(GdipGetSolidFillColor) \
  X(GdipGetStringFormatAlign) X(GdipGetStringFormatFlags) X(GdipGetStringFormatLineAlign) \
  X(GdipGetStringFormatTrimming) X(GdipGraphicsClear) X(GdipImageGetFrameCount) X(GdipImageSelectActiveFrame) \
  X(GdipLoadImageFromStream) X(GdipMeasureString) X(GdipResetClip) X(GdipResetWorldTransform) \
  X(GdipSaveImageToStream) X(GdipSetClipRect) X(GdipSetCompositingMode) X(GdipSetCompositingQuality) \
  X(GdipSetImageAttributesColorMatrix) X(GdipSetInterpolationMode) X(GdipSetPixelOffsetMode) X(GdipSetSmoothingMode) \
  X(GdipSetStringFormatAlign) X(GdipSetStringFormatLineAlign) X(GdipSetStringFormatTrimming) \
  X(GdipSetTextRenderingHint) X(GdipTranslateWorldTransform) X(GdipWidenPath)

namespace tvl {
namespace gdip {

#define TVL_GDIPLUS_POINTER(name) extern decltype(&Gdiplus::DllExports::name) name;
TVL_GDIPLUS_FUNCTIONS(TVL_GDIPLUS_POINTER)
#undef TVL_GDIPLUS_POINTER
extern decltype(&Gdiplus::GdiplusStartup) GdiplusStartup;
extern decltype(&Gdiplus::GdiplusShutdown) GdiplusShutdown;

}  // namespace gdip

// Binds every pointer of gdip from the system's GDI+, once; false, with none of them usable, when it or one of
// the functions is missing. Safe to call again and from any thread.
bool BindGdiplus();

}  // namespace tvl
