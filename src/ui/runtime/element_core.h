#pragma once
// The operations every control builds on: creating elements, geometry, visibility, image, text, colours and
// event handlers. An id that is not in the element table makes an operation do nothing and answer 0, false,
// empty text or a zero rect. A change to a shown element is repainted at once (Redraw).

#include "ui/runtime/bound_callable.h"
#include "ui/runtime/element.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tvl {

// Element events that the core raises itself.
namespace element_event {
inline constexpr int kClosing = 2;
inline constexpr int kCharacter = 4;
inline constexpr int kFocus = 6;
inline constexpr int kMoved = 7;
inline constexpr int kResized = 8;
inline constexpr int kParentMoved = 27;
inline constexpr int kParentResized = 28;
inline constexpr int kMouseMove = 31;
inline constexpr int kMouseEnter = 32;
inline constexpr int kMouseLeave = 33;
inline constexpr int kLeftDown = 34;
inline constexpr int kLeftUp = 35;
inline constexpr int kLeftDoubleClick = 36;
inline constexpr int kRightDown = 37;
inline constexpr int kRightUp = 38;
inline constexpr int kRightDoubleClick = 39;
inline constexpr int kWheel = 40;
}  // namespace element_event

// Returns the new id, or 0 when the parent is not in the table. The element starts hidden and is not painted.
int CreateElement(int parent, float left, float top, float width, float height, int mouseTransparent = 0);

// Only for elements with a parent: a root element follows its window.
void SetVisible(int id, int visible);

FloatRect GetRect(int id);
void SetRect(int id, const FloatRect& rect);
float GetLeft(int id);
float GetTop(int id);
float GetWidth(int id);
float GetHeight(int id);
void SetLeft(int id, float value);
void SetTop(int id, float value);
void SetWidth(int id, float value);
void SetHeight(int id, float value);

struct ImageOptions {
  std::optional<FloatMargins> nineSlice = std::nullopt;
  std::optional<Gdiplus::GpImageAttributes*> imageAttributes = std::nullopt;
  std::optional<int> imageMode = std::nullopt;
  bool force = false;
  std::optional<Argb> borderColour = std::nullopt;
  std::optional<FloatRect> sourceRect = std::nullopt;
  std::optional<int> imageClipOn = std::nullopt;
  std::optional<FloatRect> imageClipRect = std::nullopt;
};

// The same image without force changes nothing at all, even when options are given.
void SetImage(int id, Gdiplus::GpImage* image, const ImageOptions& options = {});

struct TextOptions {
  std::optional<Gdiplus::GpFont*> font = std::nullopt;
  std::optional<Gdiplus::GpBrush*> textBrush = std::nullopt;
  std::optional<Gdiplus::GpStringFormat*> stringFormat = std::nullopt;
  std::optional<int> effectKind = std::nullopt;
  std::optional<Argb> effectColour = std::nullopt;
  std::optional<Argb> textColour = std::nullopt;
  std::optional<int> fontSize = std::nullopt;
  std::optional<int> fontStyle = std::nullopt;
  std::optional<std::string> fontName = std::nullopt;
  std::optional<int> renderingHint = std::nullopt;
  std::optional<Argb> textBackground = std::nullopt;
};

// text is code-page-936 bytes; the element keeps UTF-16.
void SetText(int id, std::string_view text, const TextOptions& options = {});
// Code-page-936 bytes; characters the code page cannot hold come back as its replacement character.
std::string GetText(int id);

void SetStringFormat(int id, Gdiplus::GpStringFormat* format);
void SetFillColour(int id, Argb colour);
Argb GetFillColour(int id);
bool SetMouseTransparent(int id, int value);

// Replaces the callable registered for the code or adds one; an empty callable means the event is not delivered.
bool SetHandler(int id, int eventCode, BoundCallable callable);

void SetKeyboardAccess(int id, const KeyboardAccess& access);
void SetUnavailable(int id, int value);
// Only a role's data: the element is not repainted, and a screen reader hears of the change with the next one.
void SetAccessibleRole(int id, ElementRole role);
void SetAccessibleName(int id, std::u16string_view name);
void SetAccessibleValue(int id, std::u16string_view value);
void SetChecked(int id, int checked);
// Repaints a shown element whose mark changes.
void SetFocusMarked(int id, int value);

// Calls the element's handler for the code with (element id, code, first, second); 0 when there is none.
std::int32_t SendEvent(TablePosition position, int eventCode, std::int32_t first, std::int32_t second);
// SendEvent to the direct children of the element at position, in table order.
void SendEventToChildren(TablePosition position, int eventCode, std::int32_t first, std::int32_t second);

}  // namespace tvl
