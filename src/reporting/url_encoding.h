#pragma once
// Percent-encoding for query values and form fields.

#include <string>
#include <string_view>

namespace tvl {

enum class Utf8First { No, Yes };

// Keeps only "-", "." and ASCII letters and digits; every other byte becomes %XX with
// upper-case digits. With Utf8First::Yes the code-page-936 text is turned into UTF-8 first.
std::string UrlEncode(std::string_view text, Utf8First utf8First);

}  // namespace tvl
