/*
 * Implements the element operations over the shared element table: each looks an id up, as a
 * position through FindElement or a record pointer through FindElementRecord, changes fields, and
 * repaints through Redraw only when something changed and the element is shown. Every geometry
 * setter goes through ApplyRect, which works out whether position, size or both changed and raises
 * the moved and resized events on the element and the parent-moved and parent-resized events on
 * its direct children. SendEvent calls the first non-empty handler registered for a code. Because
 * a handler may add or remove elements, positions are looked up again by id after any delivery
 * instead of being kept.
 */
#include "ui/runtime/element_core.h"

#include "base/codepage.h"
#include "ui/runtime/element_geometry.h"
#include "ui/runtime/element_id.h"
#include "ui/runtime/element_table.h"
#include "ui/runtime/redraw.h"

#include <cmath>
#include <utility>

namespace tvl {
namespace {

// A two-bit set, so Both is Position | Size.
enum class Changed { None = 0, Position = 1, Size = 2, Both = 3 };

Changed operator|(Changed a, Changed b) { return static_cast<Changed>(static_cast<int>(a) | static_cast<int>(b)); }
bool Has(Changed set, Changed part) { return (static_cast<int>(set) & static_cast<int>(part)) != 0; }

// Truncates toward zero before packing: (-2.7, 3.9) packs as (-2, 3).
std::int32_t PackTruncated(float a, float b) { return PackPair(std::trunc(a), std::trunc(b)); }

// Stores the new rect of a movable element, repaints it when shown and raises 7/27 and 8/28 as needed.
void ApplyRect(int id, const FloatRect& rect) {
  TablePosition position = FindElement(id);
  // Unknown ids and root elements (parent 0) are left unchanged.
  if (position == 0 || ElementAt(position).parent == 0) return;
  FloatRect old = ElementAt(position).rect;
  Changed changed = Changed::None;
  if (rect.left != old.left || rect.top != old.top) changed = changed | Changed::Position;
  if (rect.width != old.width || rect.height != old.height) changed = changed | Changed::Size;
  // An unchanged rect is neither repainted nor reported.
  if (changed == Changed::None) return;
  ElementAt(position).rect = rect;
  if (IsShown(id)) Redraw(position, std::nullopt, true);

  // Handlers may change the table; look the element up again before each delivery.
  if (Has(changed, Changed::Position)) {
    // Moving to (10.6, 20.2) reports (10, 20).
    std::int32_t packed = PackTruncated(rect.left, rect.top);
    SendEvent(FindElement(id), element_event::kMoved, packed, 0);
    SendEventToChildren(FindElement(id), element_event::kParentMoved, packed, 0);
  }
  if (Has(changed, Changed::Size)) {
    // Size events follow position events, so an element that both moves and resizes gets 7, then
    // 27 to its children, then 8 and 28.
    std::int32_t packed = PackTruncated(rect.width, rect.height);
    SendEvent(FindElement(id), element_event::kResized, packed, 0);
    SendEventToChildren(FindElement(id), element_event::kParentResized, packed, 0);
  }
}

void RepaintIfShown(int id) {
  // IsShown takes the id, so the position is found again for Redraw.
  if (IsShown(id)) Redraw(FindElement(id));
}

template <typename Value>
bool StoreIfDifferent(Value& field, const std::optional<Value>& value) {
  // An absent option keeps the field, and an equal value counts as no change.
  if (!value || field == *value) return false;
  field = *value;
  return true;
}

}  // namespace

int CreateElement(int parent, float left, float top, float width, float height, int mouseTransparent) {
  int parentPosition = FindElement(parent);
  if (parentPosition == 0) return 0;
  Element element;
  element.id = NextElementId();
  element.parent = parent;
  // The new element shares its parent's window.
  element.window = ElementAt(parentPosition).window;
  element.rect = {left, top, width, height};
  element.fillColour = kTransparent;
  element.visible = 0;
  element.mouseTransparent = mouseTransparent;
  // Appended at the end, after its parent; SendEventToChildren relies on children coming after
  // their parent and scans only the later entries.
  ElementTable().push_back(std::move(element));
  // The id is read from the table because the local element has been moved from.
  return ElementTable().back().id;
}

void SetVisible(int id, int visible) {
  TablePosition position = FindElement(id);
  if (position == 0) return;
  const Element& element = ElementAt(position);
  // Redraw is given the new visibility; this function does not write the field itself.
  if (element.parent == 0 || element.visible == visible) return;
  Redraw(position, visible);
}

FloatRect GetRect(int id) {
  const Element* element = FindElementRecord(id);
  return element ? element->rect : FloatRect{};
}

void SetRect(int id, const FloatRect& rect) { ApplyRect(id, rect); }

float GetLeft(int id) { return GetRect(id).left; }
float GetTop(int id) { return GetRect(id).top; }
float GetWidth(int id) { return GetRect(id).width; }
float GetHeight(int id) { return GetRect(id).height; }

void SetLeft(int id, float value) {
  // Each one-side setter rewrites the whole rect. For an unknown id GetRect gives a zero rect, but
  // ApplyRect then finds nothing and stores nothing.
  FloatRect rect = GetRect(id);
  rect.left = value;
  ApplyRect(id, rect);
}

void SetTop(int id, float value) {
  FloatRect rect = GetRect(id);
  rect.top = value;
  ApplyRect(id, rect);
}

void SetWidth(int id, float value) {
  FloatRect rect = GetRect(id);
  rect.width = value;
  ApplyRect(id, rect);
}

void SetHeight(int id, float value) {
  FloatRect rect = GetRect(id);
  rect.height = value;
  ApplyRect(id, rect);
}

void SetImage(int id, Gdiplus::GpImage* image, const ImageOptions& options) {
  Element* element = FindElementRecord(id);
  if (element == nullptr) return;
  // Returns before any option is read, so options with the same image and no force are dropped.
  if (element->image == image && !options.force) return;
  element->image = image;
  if (options.nineSlice) element->nineSlice = *options.nineSlice;
  if (options.imageAttributes) element->imageAttributes = *options.imageAttributes;
  if (options.imageMode) element->imageMode = *options.imageMode;
  if (options.borderColour) element->borderColour = *options.borderColour;
  // sourceRectOn is only ever set here, never cleared.
  if (options.sourceRect) {
    element->sourceRect = *options.sourceRect;
    element->sourceRectOn = 1;
  }
  if (options.imageClipOn) element->imageClipOn = *options.imageClipOn;
  if (options.imageClipRect) element->imageClipRect = *options.imageClipRect;
  // With force the element is repainted even when nothing differs.
  RepaintIfShown(id);
}

void SetText(int id, std::string_view text, const TextOptions& options) {
  Element* element = FindElementRecord(id);
  if (element == nullptr) return;
  bool changed = false;
  // Every call converts the whole text and then compares it, so equal text alone causes no
  // repaint.
  std::u16string wide = Utf16FromCp936(text);
  if (wide != element->text) {
    element->text = std::move(wide);
    changed = true;
  }
  // The |= form evaluates every option, so all given options are stored even after an earlier one
  // has already changed.
  changed |= StoreIfDifferent(element->font, options.font);
  changed |= StoreIfDifferent(element->textBrush, options.textBrush);
  changed |= StoreIfDifferent(element->stringFormat, options.stringFormat);
  changed |= StoreIfDifferent(element->effectKind, options.effectKind);
  changed |= StoreIfDifferent(element->effectColour, options.effectColour);
  changed |= StoreIfDifferent(element->textColour, options.textColour);
  changed |= StoreIfDifferent(element->fontSize, options.fontSize);
  changed |= StoreIfDifferent(element->fontStyle, options.fontStyle);
  changed |= StoreIfDifferent(element->fontName, options.fontName);
  changed |= StoreIfDifferent(element->renderingHint, options.renderingHint);
  changed |= StoreIfDifferent(element->textBackground, options.textBackground);
  if (changed) RepaintIfShown(id);
}

std::string GetText(int id) {
  const Element* element = FindElementRecord(id);
  // Unknown ids give an empty string.
  return element ? Cp936FromUtf16(element->text) : std::string();
}

void SetStringFormat(int id, Gdiplus::GpStringFormat* format) {
  Element* element = FindElementRecord(id);
  if (element == nullptr || element->stringFormat == format) return;
  element->stringFormat = format;
  RepaintIfShown(id);
}

void SetFillColour(int id, Argb colour) {
  Element* element = FindElementRecord(id);
  if (element == nullptr || element->fillColour == colour) return;
  element->fillColour = colour;
  RepaintIfShown(id);
}

Argb GetFillColour(int id) {
  const Element* element = FindElementRecord(id);
  return element ? element->fillColour : 0;
}

bool SetMouseTransparent(int id, int value) {
  Element* element = FindElementRecord(id);
  if (element == nullptr) return false;
  // Always stored without a repaint; the answer is true whenever the id exists, changed or not.
  element->mouseTransparent = value;
  return true;
}

void SetKeyboardAccess(int id, const KeyboardAccess& access) {
  // The keyboard and accessibility setters only store data; none of them repaints.
  if (Element* element = FindElementRecord(id)) element->keyboard = access;
}

void SetUnavailable(int id, int value) {
  if (Element* element = FindElementRecord(id)) element->unavailable = value;
}

void SetAccessibleRole(int id, ElementRole role) {
  // The role is kept inside the keyboard record, next to the focus order.
  if (Element* element = FindElementRecord(id)) element->keyboard.role = role;
}

void SetAccessibleName(int id, std::u16string_view name) {
  if (Element* element = FindElementRecord(id)) element->accessible.name = name;
}

void SetAccessibleValue(int id, std::u16string_view value) {
  if (Element* element = FindElementRecord(id)) element->accessible.value = value;
}

void SetChecked(int id, int checked) {
  // Any non-zero value is stored as 1: SetChecked(id, 5) stores 1.
  if (Element* element = FindElementRecord(id)) element->accessible.checked = checked != 0 ? 1 : 0;
}

void SetFocusMarked(int id, int value) {
  Element* element = FindElementRecord(id);
  if (element == nullptr || element->focusMarked == value) return;
  element->focusMarked = value;
  if (IsShown(id)) Redraw(FindElement(id));
}

bool SetHandler(int id, int eventCode, BoundCallable callable) {
  Element* element = FindElementRecord(id);
  if (element == nullptr) return false;
  // Each code has at most one entry: an existing one is replaced in place, keeping the list's
  // order.
  for (ElementHandler& handler : element->handlers) {
    if (handler.eventCode == eventCode) {
      // An empty callable is stored, not removed, and SendEvent skips it.
      handler.callable = std::move(callable);
      return true;
    }
  }
  element->handlers.push_back({eventCode, std::move(callable)});
  return true;
}

std::int32_t SendEvent(TablePosition position, int eventCode, std::int32_t first, std::int32_t second) {
  ElementList& table = ElementTable();
  // Position 0 from a failed lookup, or a position past the end, answers 0 without calling
  // anything.
  if (position < 1 || static_cast<std::size_t>(position) > table.size()) return 0;
  const Element& element = ElementAt(position);
  for (const ElementHandler& handler : element.handlers) {
    if (handler.eventCode != eventCode || !handler.callable) continue;
    // The handler may change the table, so call a copy and not the record's own.
    BoundCallable callable = handler.callable;
    // The arguments are built from the record before the call, and the record is not read
    // afterwards.
    return callable.invoke({element.id, eventCode, first, second});
  }
  return 0;
}

void SendEventToChildren(TablePosition position, int eventCode, std::int32_t first, std::int32_t second) {
  ElementList& table = ElementTable();
  if (position < 1 || static_cast<std::size_t>(position) > table.size()) return;
  int parentId = ElementAt(position).id;
  // Children are collected first: a handler that adds or removes elements must not shift the walk.
  std::vector<int> children;
  // The 0-based index equal to the parent's position is the entry just after it: a parent at
  // position 3 scans from the fourth entry.
  for (std::size_t j = static_cast<std::size_t>(position); j < table.size(); ++j) {
    if (table[j].parent == parentId) children.push_back(table[j].id);
  }
  // Each child is found again by id, so one removed by an earlier handler gets position 0 and
  // SendEvent does nothing for it.
  for (int child : children) SendEvent(FindElement(child), eventCode, first, second);
}

}  // namespace tvl
