#pragma once
// The program's texts are code-page-936 bytes; elements and the OS take UTF-16.
// These are the only two conversions, so every call site agrees on the code page.

#include <optional>
#include <string>
#include <string_view>

namespace tvl {

// Bytes that are not valid code page 936 become U+FFFD or are dropped, never an error.
std::u16string Utf16FromCp936(std::string_view text);

// Characters that code page 936 cannot hold become '?', never a look-alike that names something else ("ö" is not
// "o"), so a path that does not survive the conversion cannot name another file.
std::string Cp936FromUtf16(std::u16string_view text);

// The text in code page 936 when every character has its own code there; nothing when one would be lost. For
// texts such as paths, where a '?' in place of a character would be wrong.
std::optional<std::string> ExactCp936FromUtf16(std::u16string_view text);

}  // namespace tvl
