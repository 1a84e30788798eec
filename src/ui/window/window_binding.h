#pragma once
// The window binding: ties an element tree to one top-level window. Attaching subclasses the window, gives it
// off-screen 32-bit surfaces and a root element; elements paint into the window's foreground bitmap, and
// PresentWindow shows it through UpdateLayeredWindow (layered) or BitBlt. A repaint of part of the tree presents
// only the area it changed, where the system can update part of a layered window (Vista and later; elsewhere the
// whole window). The surfaces live in window properties.

#include <windows.h>

namespace tvl {

enum class Layered : int { No = 0, Yes = 1 };

// Returns the root element id; a window already attached keeps its root and is not subclassed again.
int AttachWindow(HWND window, Layered layered);

// Draws the whole foreground bitmap onto the window bitmap, shows it, then clears the window bitmap to
// transparent.
void PresentWindow(HWND window);

// Re-creates the surfaces at the window's current size, repaints the root element and raises event 8 on it;
// nothing at all for a root element with the fixed-size flag.
void RebuildSurfaces(HWND window);

// Hides the window, raises event 2 on every element of its tree from the last descendant up, removes the
// records and frees the surfaces. Runs once per attach: later calls find no root and release nothing.
void ReleaseWindow(HWND window);

void RepaintRootElement(HWND window);
void SetFixedSize(HWND window, int fixedSize);

// While it lives, nothing of the window is presented, neither whole nor a repaint's changes; repaints still paint
// its foreground bitmap. At its end what was held back is presented at once (all the repaints' changes, or the
// whole window), so the window shows what the held presentations would have left. For building a window's tree,
// where each element's own repaint would otherwise put the window to the screen again.
class HeldPresentation {
 public:
  explicit HeldPresentation(HWND window);
  ~HeldPresentation();
  HeldPresentation(const HeldPresentation&) = delete;
  HeldPresentation& operator=(const HeldPresentation&) = delete;

 private:
  HWND window_;
};

}  // namespace tvl
