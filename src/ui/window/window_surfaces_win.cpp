#include "ui/window/window_surfaces.h"

#include "base/gdi_handles.h"
#include "ui/runtime/drawing.h"
#include "ui/runtime/image_bytes.h"
#include "ui/window/window_properties.h"
#include "ui/window/window_property_access.h"

namespace tvl {

SIZE WindowSize(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

void CreateSurfaces(HWND window, int width, int height) {
  namespace p = window_property;
  // Owned while they are made; the window's properties hold them from the end of this function on.
  UniqueMemoryDc memoryDc(::CreateCompatibleDC(nullptr));

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // Positive: bottom-up, as UpdateLayeredWindow and BitBlt take it.
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 32 / 8;
  void* bits = nullptr;
  UniqueBitmap windowBitmap(::CreateDIBSection(memoryDc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  SelectedObject selection(memoryDc.get(), windowBitmap.get());

  Gdiplus::GpGraphics* backGraphics = nullptr;
  if (memoryDc && gdip::GdipCreateFromHDC(memoryDc.get(), &backGraphics) != Gdiplus::Ok) backGraphics = nullptr;
  // UpdateLayeredWindow wants premultiplied alpha, so the picture is kept premultiplied from the start.
  GdipBitmap foreground = CreateBitmap(width, height, kFormatPargb);
  GdipGraphics foregroundGraphics = GraphicsOf(foreground.get());

  SetWindowProperty(window, p::kPreviousSelection, reinterpret_cast<std::intptr_t>(selection.release()));
  SetWindowProperty(window, p::kWindowBitmap, reinterpret_cast<std::intptr_t>(windowBitmap.release()));
  SetWindowProperty(window, p::kMemoryDc, reinterpret_cast<std::intptr_t>(memoryDc.release()));
  SetWindowProperty(window, p::kForegroundBitmap, reinterpret_cast<std::intptr_t>(foreground.release()));
  SetWindowProperty(window, p::kBackGraphics, reinterpret_cast<std::intptr_t>(backGraphics));
  SetWindowProperty(window, p::kForegroundGraphics, reinterpret_cast<std::intptr_t>(foregroundGraphics.release()));
}

void ReleaseSurfaces(HWND window) {
  namespace p = window_property;
  if (auto* graphics = GetWindowPointer<Gdiplus::GpGraphics*>(window, p::kForegroundGraphics)) {
    gdip::GdipDeleteGraphics(graphics);
  }
  auto* foreground = GetWindowPointer<Gdiplus::GpBitmap*>(window, p::kForegroundBitmap);
  ReleaseImage(foreground);
  if (auto* graphics = GetWindowPointer<Gdiplus::GpGraphics*>(window, p::kBackGraphics)) {
    gdip::GdipDeleteGraphics(graphics);
  }
  {
    // Declared in creation order, so they go in reverse: the selection is undone before the bitmap dies (GDI
    // won't delete a selected bitmap), and the DC goes last.
    UniqueMemoryDc memoryDc(GetWindowPointer<HDC>(window, p::kMemoryDc));
    UniqueBitmap bitmap(GetWindowPointer<HBITMAP>(window, p::kWindowBitmap));
    const SelectedObject selection = SelectedObject::Adopt(
        memoryDc.get(), memoryDc ? GetWindowPointer<HGDIOBJ>(window, p::kPreviousSelection) : nullptr);
  }
  for (const char16_t* name : {p::kForegroundGraphics, p::kForegroundBitmap, p::kBackGraphics, p::kPreviousSelection,
                               p::kWindowBitmap, p::kMemoryDc}) {
    SetWindowProperty(window, name, 0);
  }
}

}  // namespace tvl
