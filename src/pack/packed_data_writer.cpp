// PackData, apart from the reader: the linker takes whole objects, so a program that only reads packs (the
// installer) links no compressor.

#include "pack/packed_data.h"

#include "pack/zlib_input.h"

#include <array>
#include <limits>

#include <zlib.h>

namespace tvl {
namespace {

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
  std::array<std::uint8_t, kZlibOutputChunk> chunk;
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

}  // namespace tvl
