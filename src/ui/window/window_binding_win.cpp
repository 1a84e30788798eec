#include "ui/window/window_binding.h"

#include "base/gdi_handles.h"
#include "ui/runtime/drawing.h"
#include "ui/runtime/element_core.h"
#include "ui/runtime/element_id.h"
#include "ui/runtime/element_table.h"
#include "ui/runtime/painter.h"
#include "ui/runtime/redraw.h"
#include "ui/window/scene_window_procedure.h"
#include "ui/window/window_properties.h"
#include "ui/window/window_property_access.h"
#include "ui/window/window_surfaces.h"

#include <vector>

namespace tvl {
namespace {

namespace p = window_property;

constexpr int kOpaque = 255;

// Repaints go into the foreground bitmap of the element's window and are shown by PresentWindow.
class WindowRedrawTarget final : public RedrawTarget {
 public:
  void clearPicture(WindowHandle window) override {
    if (auto* graphics = GetWindowPointer<Gdiplus::GpGraphics*>(window, p::kForegroundGraphics)) {
      gdip::GdipGraphicsClear(graphics, kTransparent);
    }
  }

  void paint(WindowHandle window, TablePosition position, bool relayout, bool newSnapshot) override {
    PaintSubtree(position, GetWindowPointer<Gdiplus::GpGraphics*>(window, p::kForegroundGraphics),
                 GetWindowPointer<Gdiplus::GpBitmap*>(window, p::kForegroundBitmap), relayout, newSnapshot);
  }

  void present(WindowHandle window) override { PresentWindow(window); }
};

WindowRedrawTarget& TheRedrawTarget() {
  static WindowRedrawTarget target;
  return target;
}

TablePosition RootPosition(HWND window) { return FindElement(GetWindowInt(window, p::kRootElement)); }

}  // namespace

int AttachWindow(HWND window, Layered layered) {
  if (int root = GetWindowInt(window, p::kRootElement); root != 0) return root;
  SetRedrawTarget(&TheRedrawTarget());
  SetWindowProperty(window, p::kLayered, static_cast<int>(layered));

  // The previous procedure is stored before the switch so that no message can reach us without it. A window
  // released and attached again is already ours; subclassing it twice would make it call itself.
  auto current = static_cast<LONG_PTR>(::GetWindowLongPtrW(window, GWLP_WNDPROC));
  if (current != reinterpret_cast<LONG_PTR>(&SceneWindowProcedure)) {
    SetWindowProperty(window, p::kPreviousProcedure, current);
    ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SceneWindowProcedure));
  }
  if (layered == Layered::Yes) {
    LONG_PTR style = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
    ::SetWindowLongPtrW(window, GWL_EXSTYLE, style | WS_EX_LAYERED);
  }
  SetWindowProperty(window, p::kAlpha, kOpaque);

  SIZE size = WindowSize(window);
  CreateSurfaces(window, size.cx, size.cy);

  Element root;
  root.id = NextElementId();
  root.parent = 0;
  root.window = window;
  root.rect = {0, 0, static_cast<float>(size.cx), static_cast<float>(size.cy)};
  root.visibleRect = root.rect;
  root.fillColour = kTransparent;
  root.visible = 1;
  root.mouseTransparent = 0;
  ElementTable().push_back(std::move(root));

  int id = ElementTable().back().id;
  SetWindowProperty(window, p::kRootElement, id);
  SetWindowProperty(window, p::kSuppressRedraw, 0);
  return id;
}

void PresentWindow(HWND window) {
  if (GetWindowInt(window, p::kSuppressRedraw) == 1) return;
  SIZE size = WindowSize(window);
  auto* back = GetWindowPointer<Gdiplus::GpGraphics*>(window, p::kBackGraphics);
  auto* foreground = GetWindowPointer<Gdiplus::GpBitmap*>(window, p::kForegroundBitmap);
  HDC memoryDc = GetWindowPointer<HDC>(window, p::kMemoryDc);
  if (back != nullptr && foreground != nullptr) {
    DrawImageAt(back, foreground, 0, 0);
    // The DC is read by GDI next; GDI+ must have finished writing to it.
    gdip::GdipFlush(back, Gdiplus::FlushIntentionSync);
  }
  if (GetWindowInt(window, p::kLayered) == 1) {
    POINT source{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(GetWindowInt(window, p::kAlpha)), AC_SRC_ALPHA};
    ::UpdateLayeredWindow(window, nullptr, nullptr, &size, memoryDc, &source, 0, &blend, ULW_ALPHA);
  } else {
    const WindowDc windowDc(window);
    ::BitBlt(windowDc.get(), 0, 0, size.cx, size.cy, memoryDc, 0, 0, SRCCOPY);
  }
  if (back != nullptr) gdip::GdipGraphicsClear(back, kTransparent);
}

void RebuildSurfaces(HWND window) {
  TablePosition position = RootPosition(window);
  if (position == 0 || ElementAt(position).fixedSize != 0) return;
  ReleaseSurfaces(window);
  SIZE size = WindowSize(window);
  CreateSurfaces(window, size.cx, size.cy);

  Element& root = ElementAt(position);
  root.rect.width = root.visibleRect.width = static_cast<float>(size.cx);
  root.rect.height = root.visibleRect.height = static_cast<float>(size.cy);
  SetWindowProperty(window, p::kSuppressRedraw, 0);
  RepaintRootElement(window);
  SendEvent(RootPosition(window), element_event::kResized, 0, 0);
}

void ReleaseWindow(HWND window) {
  ::ShowWindow(window, SW_HIDE);
  int rootId = GetWindowInt(window, p::kRootElement);
  if (rootId == 0) return;

  if (FindElement(rootId) != 0) {
    std::vector<int> tree{rootId};
    for (std::size_t k = 0; k < tree.size(); ++k) {
      for (const Element& element : ElementTable()) {
        if (element.parent == tree[k]) tree.push_back(element.id);
      }
    }
    for (auto id = tree.rbegin(); id != tree.rend(); ++id) {
      SendEvent(FindElement(*id), element_event::kClosing, 0, 0);
      // The handler may have changed the table; find the record again before removing it.
      TablePosition position = FindElement(*id);
      if (position == 0) continue;
      Element& element = ElementAt(position);
      if (element.snapshot != nullptr) gdip::GdipDisposeImage(element.snapshot);
      element.snapshot = nullptr;
      ElementTable().erase(ElementTable().begin() + (position - 1));
    }
  }
  SetWindowProperty(window, p::kRootElement, 0);
  ReleaseSurfaces(window);
}

void RepaintRootElement(HWND window) {
  TablePosition position = RootPosition(window);
  if (position != 0 && IsShown(ElementAt(position).id)) Redraw(position);
}

void SetFixedSize(HWND window, int fixedSize) {
  if (TablePosition position = RootPosition(window); position != 0) ElementAt(position).fixedSize = fixedSize;
}

}  // namespace tvl
