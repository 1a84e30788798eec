#pragma once
// The random texts of the reports: the statistics token and the promotion report's dotted text.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tvl {

// Draws a whole number from low to high, both included.
using RandomBetween = std::function<std::uint32_t(std::uint32_t low, std::uint32_t high)>;

// A generator of its own: the same seed gives the same draws.
RandomBetween SeededRandom(std::uint64_t seed);

// length characters; each is first given a kind with equal chance (upper-case letter, lower-case letter,
// digit 1 to 9), then a character of that kind. "0" never occurs.
std::string RandomToken(std::size_t length, const RandomBetween& random);

// Four numbers from 10 to 255 joined by ".", such as "87.203.15.140". It looks like an address and is none.
std::string RandomDottedText(const RandomBetween& random);

}  // namespace tvl
