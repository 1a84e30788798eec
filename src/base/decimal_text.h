#pragma once
// Numbers as decimal text for logs and marks, without the C library's formatted output (which links a whole
// printf implementation into each program).

#include <cstddef>
#include <cstdint>
#include <string>

namespace tvl {

// The decimal digits of value, padded on the left with pad to at least width characters: what "%0*llu" (pad
// '0') or "%*llu" (pad ' ') gives.
std::string PaddedDecimal(std::uint64_t value, std::size_t width = 0, char pad = '0');

}  // namespace tvl
