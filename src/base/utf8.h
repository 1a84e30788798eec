#pragma once
// UTF-8 <-> UTF-16, for the few places that meet UTF-8: tool manifests and the statistics document.

#include <string>
#include <string_view>

namespace tvl {

// Unpaired surrogates become U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

// Malformed sequences become U+FFFD; decoding goes on after them.
std::u16string Utf16FromUtf8(std::string_view text);

}  // namespace tvl
