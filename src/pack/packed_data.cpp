#include "pack/packed_data.h"

#include "pack/zlib_input.h"

#include <algorithm>
#include <array>
#include <new>

#include <zlib.h>

namespace tvl {
namespace {

// The claimed length is outside input: reserve at most this much on its word alone.
constexpr std::size_t kMaxTrustedReserve = 64 * 1024;

class Inflater {
 public:
  Inflater() { ok_ = ::inflateInit(&stream_) == Z_OK; }
  ~Inflater() {
    if (ok_) ::inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  bool ok() const { return ok_; }
  z_stream& stream() { return stream_; }

 private:
  z_stream stream_{};
  bool ok_ = false;
};

std::optional<Bytes> Inflate(ByteView input, std::size_t expectedLength) {
  Inflater inflater;
  if (!inflater.ok()) return std::nullopt;
  z_stream& stream = inflater.stream();

  Bytes output;
  output.reserve(std::min(expectedLength, kMaxTrustedReserve));
  std::array<std::uint8_t, kZlibOutputChunk> chunk;
  std::size_t offset = 0;
  for (;;) {
    Feed(stream, input, offset);
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<uInt>(chunk.size());
    int rc = ::inflate(&stream, Z_NO_FLUSH);
    std::size_t produced = chunk.size() - stream.avail_out;
    if (produced > expectedLength - output.size()) return std::nullopt;
    output.insert(output.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(produced));
    if (rc == Z_STREAM_END) break;
    // Z_BUF_ERROR here means the input ran out before the stream ended.
    if (rc != Z_OK) return std::nullopt;
  }
  if (output.size() != expectedLength) return std::nullopt;
  return output;
}

}  // namespace

std::optional<Bytes> TryUnpackData(ByteView packed) {
  if (packed.size() < kPackedDataHeaderSize || ReadU32Le(packed, 0) != kPackedDataTag) return std::nullopt;
  std::uint32_t length = ReadU32Le(packed, 4);
  if (length == 0) return Bytes{};
  try {
    return Inflate(packed.subspan(kPackedDataHeaderSize), length);
  } catch (const std::bad_alloc&) {
    // A stream that truly expands to gigabytes is well-formed but more than this process can hold.
    return std::nullopt;
  }
}

Bytes UnpackData(ByteView packed) { return TryUnpackData(packed).value_or(Bytes{}); }

}  // namespace tvl
