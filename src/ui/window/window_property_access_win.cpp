/*
 * Passes window properties through the wide-character GetPropW, SetPropW and RemovePropW calls,
 * converting each name with Wide.
 */
#include "ui/window/window_property_access.h"

#include "base/wide_text.h"

namespace tvl {

std::intptr_t GetWindowProperty(HWND window, const char16_t* name) {
  // GetPropW gives null for a name the window lacks, which reads as 0.
  return reinterpret_cast<std::intptr_t>(::GetPropW(window, Wide(name)));
}

void SetWindowProperty(HWND window, const char16_t* name, std::intptr_t value) {
  ::SetPropW(window, Wide(name), reinterpret_cast<HANDLE>(value));
}

void RemoveWindowProperty(HWND window, const char16_t* name) { ::RemovePropW(window, Wide(name)); }

}  // namespace tvl
