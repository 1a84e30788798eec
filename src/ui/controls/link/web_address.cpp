#include "ui/controls/link/web_address.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tvl {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

bool IsUnsafeByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte <= 0x20 || byte == 0x7F || c == '"';
}

}  // namespace

bool IsWebAddress(std::string_view url) {
  constexpr std::array<std::string_view, 2> kSchemes = {"http://", "https://"};
  const auto scheme = std::find_if(kSchemes.begin(), kSchemes.end(),
                                   [url](std::string_view s) { return StartsWithNoCase(url, s); });
  if (scheme == kSchemes.end() || url.size() == scheme->size()) return false;
  return std::none_of(url.begin(), url.end(), IsUnsafeByte);
}

}  // namespace tvl
