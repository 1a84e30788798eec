/*
 * Turns bytes into upper-case hex text; an empty view gives an empty string.
 */
#include "base/hex_upper.h"

#include <string_view>

namespace tvl {

std::string HexUpper(ByteView bytes) {
  static constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (std::uint8_t byte : bytes) {
    // High nibble first: 0x3A gives "3A".
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

}  // namespace tvl
