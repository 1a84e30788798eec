#pragma once
// PackedData: the tagged zlib container of pack bodies and marker files.
// Layout: tag (4 bytes, little-endian), uncompressed length (4 bytes, little-endian), then a zlib stream of the
// uncompressed bytes at the default level, absent when the length is 0.

#include "base/bytes.h"

#include <cstdint>
#include <optional>

namespace tvl {

inline constexpr std::uint32_t kPackedDataTag = 0x033E0F0D;
inline constexpr std::size_t kPackedDataHeaderSize = 8;

// Empty bytes when the input is too long for the 32-bit length field or zlib fails; a success is never empty.
Bytes PackData(ByteView plain);

// The uncompressed bytes, or an empty optional when the input does not unpack: shorter than the header, another
// tag, a damaged or truncated stream, or a stream that yields another length than the header claims. Bytes after
// the end of the stream are ignored.
std::optional<Bytes> TryUnpackData(ByteView packed);

// The same, for callers that cannot tell a failure from empty content and need not.
Bytes UnpackData(ByteView packed);

}  // namespace tvl
