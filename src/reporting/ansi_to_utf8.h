#pragma once
// The statistics document is the one place that carries UTF-8.

#include <string>
#include <string_view>

namespace tvl {

// Code-page-936 text to UTF-8, through UTF-16. Bytes that are not valid code page 936
// follow the code-page helper's replacement rules.
std::string AnsiToUtf8(std::string_view text);

}  // namespace tvl
