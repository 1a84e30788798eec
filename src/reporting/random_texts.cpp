#include "reporting/random_texts.h"

#include <random>

namespace tvl {

RandomBetween SeededRandom(std::uint64_t seed) {
  return [engine = std::mt19937_64(seed)](std::uint32_t low, std::uint32_t high) mutable {
    return std::uniform_int_distribution<std::uint32_t>(low, high)(engine);
  };
}

std::string RandomToken(std::size_t length, const RandomBetween& random) {
  std::string token;
  token.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    switch (random(1, 3)) {
      case 1:
        token += static_cast<char>('A' + random(0, 25));
        break;
      case 2:
        token += static_cast<char>('a' + random(0, 25));
        break;
      default:
        token += static_cast<char>('1' + random(0, 8));
        break;
    }
  }
  return token;
}

std::string RandomDottedText(const RandomBetween& random) {
  std::string text;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) text += '.';
    text += std::to_string(random(10, 255));
  }
  return text;
}

}  // namespace tvl
