#include "reporting/rc4.h"

#include <array>
#include <cstdint>
#include <numeric>
#include <utility>

namespace tvl {

Bytes Rc4(ByteView data, std::string_view key) {
  Bytes result;
  if (data.empty()) return result;
  std::array<std::uint8_t, 256> s;
  std::iota(s.begin(), s.end(), std::uint8_t{0});
  if (!key.empty()) {
    std::uint8_t j = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      j = static_cast<std::uint8_t>(j + s[i] + static_cast<std::uint8_t>(key[i % key.size()]));
      std::swap(s[i], s[j]);
    }
  }
  result.reserve(data.size());
  std::uint8_t i = 0;
  std::uint8_t j = 0;
  for (std::uint8_t byte : data) {
    i = static_cast<std::uint8_t>(i + 1);
    j = static_cast<std::uint8_t>(j + s[i]);
    std::swap(s[i], s[j]);
    result.push_back(byte ^ s[static_cast<std::uint8_t>(s[i] + s[j])]);
  }
  return result;
}

}  // namespace tvl
