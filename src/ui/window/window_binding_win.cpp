#include "ui/window/window_binding.h"

#include "base/gdi_handles.h"
#include "ui/runtime/drawing.h"
#include "ui/runtime/element_core.h"
#include "ui/runtime/element_id.h"
#include "ui/runtime/element_table.h"
#include "ui/runtime/painter.h"
#include "ui/runtime/redraw.h"
#include "base/system_function.h"
#include "ui/window/accessible_object.h"
#include "ui/window/repaint_times.h"
#include "ui/window/scene_window_procedure.h"
#include "ui/window/window_properties.h"
#include "ui/window/window_property_access.h"
#include "ui/window/window_surfaces.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace tvl {
namespace {

namespace p = window_property;

constexpr int kOpaque = 255;

// What a window's repaints changed since its last presentation, and what that presentation was. A part of a
// layered window can only be presented over a whole presentation of the same size and opacity.
struct PresentState {
  RECT dirty{};
  bool shownWhole = false;
  SIZE shownSize{};
  int shownAlpha = -1;
  // Repaint times (repaint_times.h) of the repaints not yet presented.
  bool wholeRepaint = false;
  std::int64_t paintTicks = 0;
};

// Entries go with the window's surfaces.
std::map<HWND, PresentState>& PresentStates() {
  static std::map<HWND, PresentState> states;
  return states;
}

void AddDirty(RECT& dirty, const RECT& area) {
  if (::IsRectEmpty(&area)) return;
  if (::IsRectEmpty(&dirty)) {
    dirty = area;
  } else {
    ::UnionRect(&dirty, &dirty, &area);
  }
}

// The whole pixels an element's subtree covers, with a pixel to spare for edges that fall between pixels.
RECT SubtreeArea(TablePosition position) {
  const ElementList& table = ElementTable();
  RECT area{};
  std::vector<int> subtree{ElementAt(position).id};
  for (std::size_t k = 0; k < subtree.size(); ++k) {
    const Element& element = ElementAt(FindElement(table, subtree[k]));
    const FloatRect& visible = element.visibleRect;
    if (visible.width > 0 && visible.height > 0) {
      const RECT covered{static_cast<LONG>(std::floor(visible.left)) - 1, static_cast<LONG>(std::floor(visible.top)) - 1,
                         static_cast<LONG>(std::ceil(visible.left + visible.width)) + 1,
                         static_cast<LONG>(std::ceil(visible.top + visible.height)) + 1};
      AddDirty(area, covered);
    }
    for (const Element& other : table) {
      if (other.parent == element.id) subtree.push_back(other.id);
    }
  }
  return area;
}

// Windows whose presentation a HeldPresentation holds back, one entry per live holder.
std::vector<HWND>& HeldWindows() {
  static std::vector<HWND> windows;
  return windows;
}

bool IsHeld(HWND window) {
  const std::vector<HWND>& held = HeldWindows();
  return std::find(held.begin(), held.end(), window) != held.end();
}

// What a held window was asked to present meanwhile: the changes of its repaints, or the whole window.
enum class Owed { Changes, Whole };

std::map<HWND, Owed>& OwedPresentations() {
  static std::map<HWND, Owed> owed;
  return owed;
}

// True when the window's presentation is held; what was asked is then owed.
bool HoldBack(HWND window, Owed owed) {
  if (!IsHeld(window)) return false;
  auto [entry, added] = OwedPresentations().try_emplace(window, owed);
  if (owed == Owed::Whole) entry->second = Owed::Whole;
  return true;
}

void PresentChanges(HWND window);

// Repaints go into the foreground bitmap of the element's window; a repaint presents only the area it changed.
class WindowRedrawTarget final : public RedrawTarget {
 public:
  void clearPicture(WindowHandle window) override {
    PresentState& state = PresentStates()[window];
    const RepaintSpan span(state.paintTicks);
    if (auto* graphics = GetWindowPointer<Gdiplus::GpGraphics*>(window, p::kForegroundGraphics)) {
      gdip::GdipGraphicsClear(graphics, kTransparent);
    }
    const SIZE size = WindowSize(window);
    AddDirty(state.dirty, {0, 0, size.cx, size.cy});
    state.wholeRepaint = true;
  }

  void paint(WindowHandle window, TablePosition position, bool relayout, bool newSnapshot) override {
    PresentState& state = PresentStates()[window];
    const RepaintSpan span(state.paintTicks);
    // Where the subtree was and where it is now: erasing touches the one, painting the other.
    AddDirty(state.dirty, SubtreeArea(position));
    PaintSubtree(position, GetWindowPointer<Gdiplus::GpGraphics*>(window, p::kForegroundGraphics),
                 GetWindowPointer<Gdiplus::GpBitmap*>(window, p::kForegroundBitmap), relayout, newSnapshot);
    AddDirty(state.dirty, SubtreeArea(position));
  }

  void present(WindowHandle window) override { PresentChanges(window); }
};

WindowRedrawTarget& TheRedrawTarget() {
  static WindowRedrawTarget target;
  return target;
}

using UpdateLayeredIndirectFunction = BOOL(WINAPI*)(HWND, const UPDATELAYEREDWINDOWINFO*);

// Windows Vista and later.
UpdateLayeredIndirectFunction UpdateLayeredIndirect() {
  static const UpdateLayeredIndirectFunction function =
      SystemFunction<UpdateLayeredIndirectFunction>(L"user32.dll", "UpdateLayeredWindowIndirect");
  return function;
}

// Puts area of the foreground bitmap into the window bitmap, row by row: both hold premultiplied BGRA, so this is
// what drawing the one over the transparent other would give, without GDI+'s drawing onto a device context. False
// when either picture's pixels cannot be reached.
bool CopyToWindowBitmap(HWND window, Gdiplus::GpBitmap* foreground, const RECT& area) {
  DIBSECTION section{};
  auto* windowBitmap = GetWindowPointer<HBITMAP>(window, p::kWindowBitmap);
  if (windowBitmap == nullptr || ::GetObjectW(windowBitmap, sizeof(section), &section) != sizeof(section) ||
      section.dsBm.bmBits == nullptr || section.dsBm.bmBitsPixel != 32) {
    return false;
  }
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (area.left < 0 || area.top < 0 || area.right > section.dsBm.bmWidth || area.bottom > section.dsBm.bmHeight) {
    return false;
  }
  const Gdiplus::GpRect rect(area.left, area.top, width, height);
  Gdiplus::BitmapData data{};
  if (gdip::GdipBitmapLockBits(foreground, &rect, Gdiplus::ImageLockModeRead, kFormatPargb, &data) != Gdiplus::Ok) {
    return false;
  }
  ::GdiFlush();
  auto* bits = static_cast<unsigned char*>(section.dsBm.bmBits);
  const auto stride = static_cast<std::ptrdiff_t>(section.dsBm.bmWidthBytes);
  for (int y = 0; y < height; ++y) {
    // Bottom-up: the window bitmap's first row in memory is its bottom one.
    unsigned char* to = bits + (section.dsBm.bmHeight - 1 - (area.top + y)) * stride + area.left * 4;
    std::memcpy(to, static_cast<const unsigned char*>(data.Scan0) + y * static_cast<std::ptrdiff_t>(data.Stride),
                static_cast<std::size_t>(width) * 4);
  }
  gdip::GdipBitmapUnlockBits(foreground, &data);
  return true;
}

// Clears area of the window bitmap to transparent, as it was before the area was copied into it.
void ClearWindowBitmap(HWND window, const RECT& area) {
  DIBSECTION section{};
  auto* windowBitmap = GetWindowPointer<HBITMAP>(window, p::kWindowBitmap);
  if (windowBitmap == nullptr || ::GetObjectW(windowBitmap, sizeof(section), &section) != sizeof(section)) return;
  ::GdiFlush();
  auto* bits = static_cast<unsigned char*>(section.dsBm.bmBits);
  const auto stride = static_cast<std::ptrdiff_t>(section.dsBm.bmWidthBytes);
  for (int y = area.top; y < area.bottom; ++y) {
    std::memset(bits + (section.dsBm.bmHeight - 1 - y) * stride + area.left * 4, 0,
                static_cast<std::size_t>(area.right - area.left) * 4);
  }
}

// Shows area of the foreground bitmap, or all of it when whole: the area goes onto the window bitmap, from there
// to the screen, and is cleared to transparent again. False when a layered window could not be updated in part.
bool Present(HWND window, const RECT& area, bool whole) {
  SIZE size = WindowSize(window);
  const bool layered = GetWindowInt(window, p::kLayered) == 1;
  if (!whole && layered && UpdateLayeredIndirect() == nullptr) return false;
  auto* back = GetWindowPointer<Gdiplus::GpGraphics*>(window, p::kBackGraphics);
  auto* foreground = GetWindowPointer<Gdiplus::GpBitmap*>(window, p::kForegroundBitmap);
  HDC memoryDc = GetWindowPointer<HDC>(window, p::kMemoryDc);
  const FloatRect part{static_cast<float>(area.left), static_cast<float>(area.top),
                       static_cast<float>(area.right - area.left), static_cast<float>(area.bottom - area.top)};
  const bool copied = foreground != nullptr && CopyToWindowBitmap(window, foreground, area);
  if (!copied && back != nullptr && foreground != nullptr) {
    if (whole) {
      DrawImageAt(back, foreground, 0, 0);
    } else {
      DrawImagePart(back, foreground, part, part);
    }
    // The DC is read by GDI next; GDI+ must have finished writing to it.
    gdip::GdipFlush(back, Gdiplus::FlushIntentionSync);
  }
  bool shown = true;
  if (layered) {
    POINT source{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(GetWindowInt(window, p::kAlpha)), AC_SRC_ALPHA};
    if (whole) {
      ::UpdateLayeredWindow(window, nullptr, nullptr, &size, memoryDc, &source, 0, &blend, ULW_ALPHA);
    } else {
      UPDATELAYEREDWINDOWINFO info{};
      info.cbSize = sizeof info;
      info.psize = &size;
      info.hdcSrc = memoryDc;
      info.pptSrc = &source;
      info.pblend = &blend;
      info.dwFlags = ULW_ALPHA;
      info.prcDirty = &area;
      shown = UpdateLayeredIndirect()(window, &info) != FALSE;
    }
  } else {
    const WindowDc windowDc(window);
    ::BitBlt(windowDc.get(), area.left, area.top, area.right - area.left, area.bottom - area.top, memoryDc, area.left,
             area.top, SRCCOPY);
  }
  NoteAccessibleChange(window);
  if (copied) {
    ClearWindowBitmap(window, area);
  } else if (back != nullptr) {
    if (whole) {
      gdip::GdipGraphicsClear(back, kTransparent);
    } else {
      const ClipScope clip(back);
      SetClip(back, part, Gdiplus::CombineModeReplace);
      gdip::GdipGraphicsClear(back, kTransparent);
    }
  }
  return shown;
}

// Presents what the repaints since the last presentation changed, as a part of the window where it can.
void PresentChanges(HWND window) {
  // Held, the changes and their painting time add up until the hold ends.
  if (GetWindowInt(window, p::kSuppressRedraw) == 1 || HoldBack(window, Owed::Changes)) return;
  PresentState& state = PresentStates()[window];
  const SIZE size = WindowSize(window);
  RECT area{};
  const RECT bounds{0, 0, size.cx, size.cy};
  ::IntersectRect(&area, &state.dirty, &bounds);
  const bool wholeRepaint = state.wholeRepaint;
  const std::int64_t paintTicks = std::exchange(state.paintTicks, 0);
  state.wholeRepaint = false;
  if (::IsRectEmpty(&area)) return;

  std::int64_t presentTicks = 0;
  {
    const RepaintSpan span(presentTicks);
    const bool layered = GetWindowInt(window, p::kLayered) == 1;
    const bool overWhole = !layered || (state.shownWhole && state.shownSize.cx == size.cx &&
                                        state.shownSize.cy == size.cy &&
                                        state.shownAlpha == GetWindowInt(window, p::kAlpha));
    if (::EqualRect(&area, &bounds) || !overWhole || !Present(window, area, false)) {
      PresentWindow(window);
      area = bounds;
    } else {
      state.dirty = {};
    }
  }
  RecordRepaint(wholeRepaint, paintTicks, presentTicks, area);
}

TablePosition RootPosition(HWND window) { return FindElement(GetWindowInt(window, p::kRootElement)); }

}  // namespace

int AttachWindow(HWND window, Layered layered) {
  if (int root = GetWindowInt(window, p::kRootElement); root != 0) return root;
  PresentStates().erase(window);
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
  if (GetWindowInt(window, p::kSuppressRedraw) == 1 || HoldBack(window, Owed::Whole)) return;
  const SIZE size = WindowSize(window);
  Present(window, {0, 0, size.cx, size.cy}, true);
  PresentState& state = PresentStates()[window];
  state.dirty = {};
  state.shownWhole = true;
  state.shownSize = size;
  state.shownAlpha = GetWindowInt(window, p::kAlpha);
}

void RebuildSurfaces(HWND window) {
  TablePosition position = RootPosition(window);
  if (position == 0 || ElementAt(position).fixedSize != 0) return;
  ReleaseSurfaces(window);
  PresentStates().erase(window);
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
  PresentStates().erase(window);
}

void RepaintRootElement(HWND window) {
  TablePosition position = RootPosition(window);
  if (position != 0 && IsShown(ElementAt(position).id)) Redraw(position);
}

void SetFixedSize(HWND window, int fixedSize) {
  if (TablePosition position = RootPosition(window); position != 0) ElementAt(position).fixedSize = fixedSize;
}

HeldPresentation::HeldPresentation(HWND window) : window_(window) { HeldWindows().push_back(window); }

HeldPresentation::~HeldPresentation() {
  std::vector<HWND>& held = HeldWindows();
  held.erase(std::find(held.begin(), held.end(), window_));
  if (IsHeld(window_)) return;
  auto entry = OwedPresentations().find(window_);
  if (entry == OwedPresentations().end()) return;
  const Owed owed = entry->second;
  OwedPresentations().erase(entry);
  // A window released meanwhile has no surfaces left to show.
  if (GetWindowInt(window_, p::kRootElement) == 0) return;
  if (owed == Owed::Whole) {
    const SIZE size = WindowSize(window_);
    AddDirty(PresentStates()[window_].dirty, {0, 0, size.cx, size.cy});
  }
  PresentChanges(window_);
}

}  // namespace tvl
