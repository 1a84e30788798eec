#include "base/codepage.h"

namespace tvl {

// The way back tells: a character the code page lacks comes back as '?', one it holds comes back as itself.
std::optional<std::string> ExactCp936FromUtf16(std::u16string_view text) {
  std::string converted = Cp936FromUtf16(text);
  if (Utf16FromCp936(converted) != text) return std::nullopt;
  return converted;
}

}  // namespace tvl
