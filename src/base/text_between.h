#pragma once

#include <string>
#include <string_view>

namespace tvl {

// The text between the first `start` and the first `end` after it, compared byte for byte and with case.
// An empty `end` means "to the end of the text", an empty `start` "from the beginning"; a marker that does
// not occur gives the empty text.
std::string TextBetween(std::string_view source, std::string_view start, std::string_view end);

}  // namespace tvl
