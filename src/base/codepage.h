#pragma once
// The program's texts are code-page-936 bytes; elements and the OS take UTF-16.
// These are the only two conversions, so every call site agrees on the code page.

#include <string>
#include <string_view>

namespace tvl {

// Bytes that are not valid code page 936 become U+FFFD or are dropped, never an error.
std::u16string Utf16FromCp936(std::string_view text);

// Characters that code page 936 cannot hold become '?'.
std::string Cp936FromUtf16(std::u16string_view text);

}  // namespace tvl
