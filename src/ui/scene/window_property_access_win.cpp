/*
 * Thin wrappers over the Win32 window property list that take UTF-16 names and store pointer-sized
 * integers as the property handle.
 */
#include "ui/scene/window_property_access.h"

namespace tvl {
namespace {

// Treating char16_t names as wchar_t is valid only where both are 16 bits; otherwise the build
// stops here.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

const wchar_t* Wide(const char16_t* name) { return reinterpret_cast<const wchar_t*>(name); }

}  // namespace

// A property that is missing reads as 0, since GetPropW then returns NULL.
std::intptr_t GetWindowProperty(HWND window, const char16_t* name) {
  return reinterpret_cast<std::intptr_t>(::GetPropW(window, Wide(name)));
}

void SetWindowProperty(HWND window, const char16_t* name, std::intptr_t value) {
  ::SetPropW(window, Wide(name), reinterpret_cast<HANDLE>(value));
}

void RemoveWindowProperty(HWND window, const char16_t* name) { ::RemovePropW(window, Wide(name)); }

}  // namespace tvl
