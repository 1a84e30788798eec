#pragma once
// The system's millisecond tick, as every Windows since NT has it: a 32-bit count that wraps every 49.7 days.
// Time-outs compare readings only by their difference, which unsigned arithmetic keeps right across the wrap;
// a deadline made by adding to a reading would not be.

#include <cstdint>

namespace tvl {

// Milliseconds from `start` to `now`, right across one wrap of the counter.
constexpr std::uint32_t ElapsedTicks(std::uint32_t start, std::uint32_t now) { return now - start; }

// What is left of a time-out of `limitMs` that began at `start`; 0 once it has run out.
constexpr std::uint32_t TicksLeft(std::uint32_t start, std::uint32_t limitMs, std::uint32_t now) {
  const std::uint32_t elapsed = ElapsedTicks(start, now);
  return elapsed >= limitMs ? 0 : limitMs - elapsed;
}

// A 64-bit count kept from successive readings: `previous` is the count made from the last reading, `now` a
// fresh one. A reading below the last one means the counter wrapped; right as long as readings come less than
// 49.7 days apart, and never going back.
constexpr std::uint64_t ExtendedTick(std::uint64_t previous, std::uint32_t now) {
  const std::uint64_t sameEpoch = (previous & ~std::uint64_t{0xFFFFFFFF}) | now;
  return sameEpoch < previous ? sameEpoch + (std::uint64_t{1} << 32) : sameEpoch;
}

// The current reading (GetTickCount). Windows only.
std::uint32_t TickNow();

// Milliseconds since `start`, a reading of TickNow. Windows only.
inline std::uint32_t TicksSince(std::uint32_t start) { return ElapsedTicks(start, TickNow()); }

}  // namespace tvl
