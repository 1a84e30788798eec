#include "base/decimal_text.h"

namespace tvl {

std::string PaddedDecimal(std::uint64_t value, std::size_t width, char pad) {
  char digits[20];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  std::string text(width > count ? width - count : 0, pad);
  while (count > 0) text += digits[--count];
  return text;
}

}  // namespace tvl
