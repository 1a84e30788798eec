#pragma once
// Small drawing helpers over the GDI+ flat API. Creators return owners; a failed creation gives an empty owner
// and the calls that use it draw nothing.

#include "ui/runtime/element.h"
#include "ui/runtime/gdiplus_owners.h"

namespace tvl {

inline constexpr Gdiplus::PixelFormat kFormatArgb = 0x0026200A;   // PixelFormat32bppARGB
inline constexpr Gdiplus::PixelFormat kFormatPargb = 0x000E200B;  // PixelFormat32bppPARGB

GdipBitmap CreateBitmap(int width, int height, Gdiplus::PixelFormat format = kFormatArgb);
GdipGraphics GraphicsOf(Gdiplus::GpImage* image);

int ImageWidth(Gdiplus::GpImage* image);
int ImageHeight(Gdiplus::GpImage* image);
Gdiplus::PixelFormat ImagePixelFormat(Gdiplus::GpImage* image);

// A premultiplied copy of an area of a bitmap.
GdipBitmap CloneArea(Gdiplus::GpBitmap* bitmap, const FloatRect& area);

// Draws the whole image at its pixel size, whatever resolution it claims.
void DrawImageAt(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, float x, float y);
void DrawImageInto(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, const FloatRect& destination);
void DrawImagePart(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, const FloatRect& destination,
                   const FloatRect& source, Gdiplus::GpImageAttributes* attributes = nullptr,
                   Gdiplus::Unit unit = Gdiplus::UnitPixel);

GdipBrush CreateSolidBrush(Argb colour);
GdipBrush CreateTextureBrush(Gdiplus::GpImage* image, Gdiplus::WrapMode wrap = Gdiplus::WrapModeTile);
GdipPen CreatePen(Argb colour, float width = 1.0f);

void FillRect(Gdiplus::GpGraphics* graphics, Gdiplus::GpBrush* brush, const FloatRect& rect);
void DrawRect(Gdiplus::GpGraphics* graphics, Gdiplus::GpPen* pen, const FloatRect& rect);

void SetClip(Gdiplus::GpGraphics* graphics, const FloatRect& rect, Gdiplus::CombineMode mode);
void ResetClip(Gdiplus::GpGraphics* graphics);
void Translate(Gdiplus::GpGraphics* graphics, float dx, float dy);
void ResetTransform(Gdiplus::GpGraphics* graphics);

// For objects a control may share with the GdiplusState defaults: deletes and nulls the variable, except that a
// default is only forgotten, never deleted.
void DeleteBrushUnlessDefault(Gdiplus::GpBrush*& brush);
void DeletePenUnlessDefault(Gdiplus::GpPen*& pen);
void DeleteFontUnlessDefault(Gdiplus::GpFont*& font);

GdipPath CreatePath(Gdiplus::FillMode mode = Gdiplus::FillModeAlternate);
GdipMatrix CreateIdentityMatrix();
GdipFontFamily CreateFontFamily(const std::u16string& name);
// A font of the named face in world units; empty when the face cannot be found.
GdipFont CreateFont(const std::u16string& name, float size, int style);

}  // namespace tvl
