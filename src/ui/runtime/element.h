#pragma once
// Element: one record of the process-wide element table. The record refers to GDI+ objects that its control
// owns; only the snapshot belongs to the record, and it is disposed explicitly (never by a destructor) because
// records outlive GDI+ at process exit.

#include "ui/runtime/bound_callable.h"
#include "ui/runtime/gdiplus_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tvl {

using Argb = std::uint32_t;

inline constexpr Argb kTransparent = 0x00FFFFFF;

// A Windows colour value (red in the low byte), made opaque.
constexpr Argb ArgbFromColourValue(std::uint32_t rgb) {
  return 0xFF000000u | ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
}
// A border colour that means "no border".
inline constexpr Argb kNoBorder = static_cast<Argb>(-3486);
// Ids up to this value mean "no element".
inline constexpr int kLastNonElementId = 1110;

// A place in the element table, 1-based in creation order; 0 means "not in the table". Element ids and table
// positions are both plain numbers: the name says which one an operation takes or answers.
using TablePosition = int;

struct FloatRect {
  float left = 0;
  float top = 0;
  float width = 0;
  float height = 0;

  friend bool operator==(const FloatRect&, const FloatRect&) = default;
};

struct FloatMargins {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;

  friend bool operator==(const FloatMargins&, const FloatMargins&) = default;
};

struct ElementHandler {
  int eventCode = 0;
  BoundCallable callable;
};

enum class ImageMode : int { Stretch = 0, Natural = 1, Tile = 2 };

// What an element is to a person using the keyboard or a screen reader. Elements with no role are decoration
// or parts of a control that has one; a screen reader is told only of elements with a role.
enum class ElementRole : int {
  None = 0,
  PushButton = 1,
  CheckButton = 2,
  Link = 3,
  EditableText = 4,
  StaticText = 5,
  ProgressBar = 6,
};

// How the keyboard reaches an element. An element with focusOrder 0 never takes the keyboard focus; the others
// are visited by Tab in focusOrder, then table order, while shown and available. keyboardWindow is a native
// window that takes the keyboard focus in the element's place (an edit box the layered page cannot hold).
struct KeyboardAccess {
  int focusOrder = 0;
  ElementRole role = ElementRole::None;
  // Enter goes to the shown default element when the focus is on none that acts on Enter itself.
  bool isDefault = false;
  WindowHandle keyboardWindow = nullptr;
};

// What a screen reader is told of an element beyond its role, kept current by the control that owns it.
struct AccessibleFacts {
  // The words the element stands for when it shows none of its own (an image button); else its text is read.
  std::u16string name;
  // A progress strip's "42%"; empty for elements without a value.
  std::u16string value;
  // A check button's state: 1 ticked, 0 not.
  int checked = 0;
};

struct Element {
  int id = 0;
  int parent = 0;
  WindowHandle window = nullptr;
  Argb textBackground = 0;
  int renderingHint = 0;
  FloatRect rect;
  Argb fillColour = 0;
  int visible = 0;
  int mouseTransparent = 0;
  std::vector<ElementHandler> handlers;
  Argb borderColour = 0;
  int fixedSize = 0;
  int imageClipOn = 0;
  FloatRect imageClipRect;
  Gdiplus::GpImage* image = nullptr;
  FloatMargins nineSlice;
  std::u16string text;
  Gdiplus::GpFont* font = nullptr;
  Gdiplus::GpBrush* textBrush = nullptr;
  Gdiplus::GpStringFormat* stringFormat = nullptr;
  float absoluteX = 0;
  float absoluteY = 0;
  FloatRect visibleRect;
  FloatRect sourceRect;
  int sourceRectOn = 0;
  Gdiplus::GpBitmap* snapshot = nullptr;
  Gdiplus::GpImageAttributes* imageAttributes = nullptr;
  int imageMode = 0;
  int effectKind = 0;
  Argb effectColour = 0;
  Argb textColour = 0;
  int fontSize = 0;
  int fontStyle = 0;
  std::string fontName;
  KeyboardAccess keyboard;
  AccessibleFacts accessible;
  // The control takes no input (a disabled button): the keyboard passes it by.
  int unavailable = 0;
  // Painted with the focus mark: a one-pixel dotted frame inside its rect.
  int focusMarked = 0;
};

}  // namespace tvl
