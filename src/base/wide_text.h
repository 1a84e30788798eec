#pragma once
// The W functions of Windows take UTF-16 as wchar_t, which there has the size and layout of char16_t. Windows
// code only: on Linux wchar_t is four bytes.

#include <string>

namespace tvl {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide texts for the OS are UTF-16 code units");

inline const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

}  // namespace tvl
