#include "reporting/url_encoding.h"

#include "base/bytes.h"
#include "base/hex_upper.h"

#include "reporting/ansi_to_utf8.h"

namespace tvl {
namespace {

bool IsKept(unsigned char c) {
  return c == '-' || c == '.' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string UrlEncode(std::string_view text, Utf8First utf8First) {
  const std::string converted = utf8First == Utf8First::Yes ? AnsiToUtf8(text) : std::string(text);
  std::string encoded;
  encoded.reserve(converted.size() * 3);
  for (char c : converted) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsKept(byte)) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += HexUpper(ByteView(&byte, 1));
    }
  }
  return encoded;
}

}  // namespace tvl
