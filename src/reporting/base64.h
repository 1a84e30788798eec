#pragma once
// Base64 with the standard alphabet, "=" padding and no line breaks.

#include "base/bytes.h"

#include <string>
#include <string_view>

namespace tvl {

std::string Base64Encode(ByteView bytes);

// Lenient: blanks and CR LF pairs are ignored, and the text is read in groups
// of four where any character outside the alphabet (the padding, the end of
// the text, anything else) ends its group. A group that ends early gives up
// the bytes it could not fill, so unpadded input decodes as padded input does.
// Never fails; garbage decodes to some bytes.
Bytes Base64Decode(std::string_view text);

}  // namespace tvl
