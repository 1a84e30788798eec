#pragma once
// Case-insensitive matching for the ASCII keywords of HTTP inside code-page-936 text.

#include <cstddef>
#include <string>
#include <string_view>

namespace tvl {

// Offset of the first match of needle at or after from, ASCII letters compared without case;
// std::string_view::npos when absent. An empty needle matches at from.
std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from = 0);

bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// Lower-cases ASCII letters only, and leaves the trail byte of a double-byte character alone:
// trail bytes 0x41-0x5A look like capitals but are half of a Chinese character.
std::string LowerAscii(std::string_view text);

}  // namespace tvl
