/*
 * Thin wrappers over the GDI+ flat API. Each creator hands a local out-pointer to one gdip call
 * and passes the status and that pointer to Kept, which wraps the object in an owner only on
 * success. The drawing and graphics-state calls check their pointers for null and otherwise pass
 * straight through, ignoring the status GDI+ returns. The Delete…UnlessDefault helpers compare
 * against the defaults held by CurrentGdiplusState, so a brush, pen or font shared with that state
 * is dropped from the variable without being deleted.
 */
#include "ui/runtime/drawing.h"

#include "base/wide_text.h"
#include "ui/runtime/gdiplus_state.h"

namespace tvl {
namespace {

// GDI+ may leave a freed object in the out-parameter of a failed creation, so only a success is kept. The
// object is taken by reference: it must be read after the call that fills it.
template <typename Owner, typename Object>
Owner Kept(Gdiplus::GpStatus status, Object* const& object) {
  // A failed status gives an empty owner even when GDI+ wrote a non-null pointer, so that pointer
  // is never deleted or used.
  return status == Gdiplus::Ok ? Owner(object) : Owner();
}

}  // namespace

GdipBitmap CreateBitmap(int width, int height, Gdiplus::PixelFormat format) {
  // A zero or negative side gives an empty owner without calling GDI+; CreateBitmap(0, 10) answers
  // empty.
  if (width <= 0 || height <= 0) return {};
  Gdiplus::GpBitmap* bitmap = nullptr;
  // A stride of 0 with a null pixel buffer lets GDI+ allocate and own the pixel memory.
  return Kept<GdipBitmap>(gdip::GdipCreateBitmapFromScan0(width, height, 0, format, nullptr, &bitmap), bitmap);
}

GdipGraphics GraphicsOf(Gdiplus::GpImage* image) {
  if (image == nullptr) return {};
  Gdiplus::GpGraphics* graphics = nullptr;
  return Kept<GdipGraphics>(gdip::GdipGetImageGraphicsContext(image, &graphics), graphics);
}

int ImageWidth(Gdiplus::GpImage* image) {
  UINT width = 0;
  // The status is ignored: a null image or a failed query both leave the width at 0.
  if (image != nullptr) gdip::GdipGetImageWidth(image, &width);
  return static_cast<int>(width);
}

int ImageHeight(Gdiplus::GpImage* image) {
  UINT height = 0;
  if (image != nullptr) gdip::GdipGetImageHeight(image, &height);
  return static_cast<int>(height);
}

Gdiplus::PixelFormat ImagePixelFormat(Gdiplus::GpImage* image) {
  Gdiplus::PixelFormat format = 0;
  // Answers 0 for a null image or a failed query.
  if (image != nullptr) gdip::GdipGetImagePixelFormat(image, &format);
  return format;
}

GdipBitmap CloneArea(Gdiplus::GpBitmap* bitmap, const FloatRect& area) {
  if (bitmap == nullptr) return {};
  Gdiplus::GpBitmap* clone = nullptr;
  // The area's floats go to GDI+ unchanged, and the copy is premultiplied ARGB whatever the
  // source's format.
  return Kept<GdipBitmap>(
      gdip::GdipCloneBitmapArea(area.left, area.top, area.width, area.height, kFormatPargb, bitmap, &clone), clone);
}

void DrawImageAt(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, float x, float y) {
  // Source and destination are the same size in pixels (UnitPixel), so the image's resolution
  // never scales it: a 40×20 image at (5, 5) draws into {5, 5, 40, 20} from {0, 0, 40, 20}.
  float width = static_cast<float>(ImageWidth(image));
  float height = static_cast<float>(ImageHeight(image));
  DrawImagePart(graphics, image, {x, y, width, height}, {0, 0, width, height});
}

void DrawImageInto(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, const FloatRect& destination) {
  // Stretches the whole image, measured in pixels, to fill the destination.
  DrawImagePart(graphics, image, destination,
                {0, 0, static_cast<float>(ImageWidth(image)), static_cast<float>(ImageHeight(image))});
}

void DrawImagePart(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, const FloatRect& destination,
                   const FloatRect& source, Gdiplus::GpImageAttributes* attributes, Gdiplus::Unit unit) {
  // This check also covers DrawImageAt and DrawImageInto, which measure a null image as 0×0 before
  // getting here.
  if (graphics == nullptr || image == nullptr) return;
  // The two trailing nulls are the abort callback and its data; the status is ignored.
  gdip::GdipDrawImageRectRect(graphics, image, destination.left, destination.top, destination.width,
                              destination.height, source.left, source.top, source.width, source.height, unit,
                              attributes, nullptr, nullptr);
}

GdipBrush CreateSolidBrush(Argb colour) {
  Gdiplus::GpSolidFill* brush = nullptr;
  return Kept<GdipBrush>(gdip::GdipCreateSolidFill(colour, &brush), brush);
}

GdipBrush CreateTextureBrush(Gdiplus::GpImage* image, Gdiplus::WrapMode wrap) {
  if (image == nullptr) return {};
  Gdiplus::GpTexture* brush = nullptr;
  return Kept<GdipBrush>(gdip::GdipCreateTexture(image, wrap, &brush), brush);
}

GdipPen CreatePen(Argb colour, float width) {
  Gdiplus::GpPen* pen = nullptr;
  // The width is in world units, so it scales with the graphics transform.
  return Kept<GdipPen>(gdip::GdipCreatePen1(colour, width, Gdiplus::UnitWorld, &pen), pen);
}

void FillRect(Gdiplus::GpGraphics* graphics, Gdiplus::GpBrush* brush, const FloatRect& rect) {
  if (graphics != nullptr && brush != nullptr) {
    gdip::GdipFillRectangle(graphics, brush, rect.left, rect.top, rect.width, rect.height);
  }
}

void DrawRect(Gdiplus::GpGraphics* graphics, Gdiplus::GpPen* pen, const FloatRect& rect) {
  if (graphics != nullptr && pen != nullptr) {
    gdip::GdipDrawRectangle(graphics, pen, rect.left, rect.top, rect.width, rect.height);
  }
}

void SetClip(Gdiplus::GpGraphics* graphics, const FloatRect& rect, Gdiplus::CombineMode mode) {
  if (graphics != nullptr) gdip::GdipSetClipRect(graphics, rect.left, rect.top, rect.width, rect.height, mode);
}

void ResetClip(Gdiplus::GpGraphics* graphics) {
  if (graphics != nullptr) gdip::GdipResetClip(graphics);
}

void Translate(Gdiplus::GpGraphics* graphics, float dx, float dy) {
  // Prepending applies the offset before the existing transform, so dx and dy are in current world
  // units: after a scale of 2, Translate(10, 0) moves later drawing 20 device pixels.
  if (graphics != nullptr) gdip::GdipTranslateWorldTransform(graphics, dx, dy, Gdiplus::MatrixOrderPrepend);
}

void ResetTransform(Gdiplus::GpGraphics* graphics) {
  if (graphics != nullptr) gdip::GdipResetWorldTransform(graphics);
}

void DeleteBrushUnlessDefault(Gdiplus::GpBrush*& brush) {
  // With no current state, any non-null object is deleted.
  const GdiplusState* state = CurrentGdiplusState();
  if (brush != nullptr && !(state && brush == state->defaultBrush())) gdip::GdipDeleteBrush(brush);
  // Nulled in every case, so the caller's variable never keeps a deleted object or a default it no
  // longer holds.
  brush = nullptr;
}

void DeletePenUnlessDefault(Gdiplus::GpPen*& pen) {
  const GdiplusState* state = CurrentGdiplusState();
  if (pen != nullptr && !(state && pen == state->defaultPen())) gdip::GdipDeletePen(pen);
  pen = nullptr;
}

void DeleteFontUnlessDefault(Gdiplus::GpFont*& font) {
  const GdiplusState* state = CurrentGdiplusState();
  if (font != nullptr && !(state && font == state->defaultFont())) gdip::GdipDeleteFont(font);
  font = nullptr;
}

GdipPath CreatePath(Gdiplus::FillMode mode) {
  Gdiplus::GpPath* path = nullptr;
  return Kept<GdipPath>(gdip::GdipCreatePath(mode, &path), path);
}

GdipMatrix CreateIdentityMatrix() {
  Gdiplus::GpMatrix* matrix = nullptr;
  return Kept<GdipMatrix>(gdip::GdipCreateMatrix(&matrix), matrix);
}

GdipFontFamily CreateFontFamily(const std::u16string& name) {
  Gdiplus::GpFontFamily* family = nullptr;
  // The null collection makes GDI+ look the face up among the installed fonts.
  return Kept<GdipFontFamily>(gdip::GdipCreateFontFamilyFromName(Wide(name), nullptr, &family), family);
}

GdipFont CreateFont(const std::u16string& name, float size, int style) {
  // The family owner lives only until this function returns.
  GdipFontFamily family = CreateFontFamily(name);
  if (!family) return {};
  Gdiplus::GpFont* font = nullptr;
  return Kept<GdipFont>(gdip::GdipCreateFont(family.get(), size, style, Gdiplus::UnitWorld, &font), font);
}

}  // namespace tvl
