#include "pack/packed_data.h"

#include <algorithm>
#include <array>
#include <climits>
#include <limits>
#include <new>

#include <zlib.h>

namespace tvl {
namespace {

// zlib counts in uInt, which is 32 bits even where size_t is 64.
constexpr std::size_t kMaxZlibChunk = UINT_MAX;
constexpr std::size_t kOutputChunk = 32 * 1024;
// The claimed length is outside input: reserve at most this much on its word alone.
constexpr std::size_t kMaxTrustedReserve = 64 * 1024;

class Deflater {
 public:
  Deflater() { ok_ = ::deflateInit(&stream_, Z_DEFAULT_COMPRESSION) == Z_OK; }
  ~Deflater() {
    if (ok_) ::deflateEnd(&stream_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  bool ok() const { return ok_; }
  z_stream& stream() { return stream_; }

 private:
  z_stream stream_{};
  bool ok_ = false;
};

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

// Hands zlib the next slice of input once it has used up the previous one.
void Feed(z_stream& stream, ByteView input, std::size_t& offset) {
  if (stream.avail_in != 0 || offset >= input.size()) return;
  std::size_t chunk = std::min(input.size() - offset, kMaxZlibChunk);
  stream.next_in = const_cast<Bytef*>(input.data() + offset);
  stream.avail_in = static_cast<uInt>(chunk);
  offset += chunk;
}

std::optional<Bytes> Inflate(ByteView input, std::size_t expectedLength) {
  Inflater inflater;
  if (!inflater.ok()) return std::nullopt;
  z_stream& stream = inflater.stream();

  Bytes output;
  output.reserve(std::min(expectedLength, kMaxTrustedReserve));
  std::array<std::uint8_t, kOutputChunk> chunk;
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

Bytes PackData(ByteView plain) {
  if (plain.size() > std::numeric_limits<std::uint32_t>::max()) return {};
  Bytes packed;
  AppendU32Le(packed, kPackedDataTag);
  AppendU32Le(packed, static_cast<std::uint32_t>(plain.size()));
  if (plain.empty()) return packed;

  Deflater deflater;
  if (!deflater.ok()) return {};
  z_stream& stream = deflater.stream();
  std::array<std::uint8_t, kOutputChunk> chunk;
  std::size_t offset = 0;
  for (;;) {
    Feed(stream, plain, offset);
    bool lastInput = offset == plain.size();
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<uInt>(chunk.size());
    int rc = ::deflate(&stream, lastInput ? Z_FINISH : Z_NO_FLUSH);
    packed.insert(packed.end(), chunk.begin(), chunk.end() - stream.avail_out);
    if (rc == Z_STREAM_END) return packed;
    if (rc != Z_OK && rc != Z_BUF_ERROR) return {};
  }
}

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
