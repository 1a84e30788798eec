#pragma once
// What the PackedData reader and writer share about driving a zlib stream.

#include "base/bytes.h"

#include <algorithm>
#include <climits>
#include <cstddef>

#include <zlib.h>

namespace tvl {

// zlib counts in uInt, which is 32 bits even where size_t is 64.
inline constexpr std::size_t kMaxZlibChunk = UINT_MAX;
inline constexpr std::size_t kZlibOutputChunk = 32 * 1024;

// Hands zlib the next slice of input once it has used up the previous one.
inline void Feed(z_stream& stream, ByteView input, std::size_t& offset) {
  if (stream.avail_in != 0 || offset >= input.size()) return;
  std::size_t chunk = std::min(input.size() - offset, kMaxZlibChunk);
  stream.next_in = const_cast<Bytef*>(input.data() + offset);
  stream.avail_in = static_cast<uInt>(chunk);
  offset += chunk;
}

}  // namespace tvl
