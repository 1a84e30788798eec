#pragma once
// Reading and writing a bound window's properties; an absent property reads as 0.

#include <windows.h>

#include <cstdint>

namespace tvl {

std::intptr_t GetWindowProperty(HWND window, const char16_t* name);
void SetWindowProperty(HWND window, const char16_t* name, std::intptr_t value);
void RemoveWindowProperty(HWND window, const char16_t* name);

template <typename Pointer>
Pointer GetWindowPointer(HWND window, const char16_t* name) {
  return reinterpret_cast<Pointer>(GetWindowProperty(window, name));
}

inline int GetWindowInt(HWND window, const char16_t* name) {
  return static_cast<int>(GetWindowProperty(window, name));
}

}  // namespace tvl
