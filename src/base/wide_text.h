#pragma once
// The W functions of Windows take UTF-16 as wchar_t, which there has the size and layout of char16_t: these are
// the only casts between the two. Windows code only: on Linux wchar_t is four bytes.

#include <string>
#include <string_view>

namespace tvl {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide texts for the OS are UTF-16 code units");

// A text handed to the OS.
inline const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
inline const wchar_t* Wide(const std::u16string& text) { return Wide(text.c_str()); }

// A copy for code that builds its texts as std::wstring.
inline std::wstring WideString(std::u16string_view text) { return std::wstring(Wide(text.data()), text.size()); }

// A buffer the OS writes into.
inline wchar_t* Wide(std::u16string& text) { return reinterpret_cast<wchar_t*>(text.data()); }

// A text the OS handed back.
inline const char16_t* FromWide(const wchar_t* text) { return reinterpret_cast<const char16_t*>(text); }

}  // namespace tvl
