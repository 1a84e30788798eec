/*
 * Builds GIF89a bytes for tests. WriteGif writes the header and logical screen, then a 256-entry
 * global colour table padded with zeros. For each frame it adds an optional graphic control block,
 * then an image descriptor that covers the whole canvas, then LZW data cut into sub-blocks. Lzw
 * sends only 9-bit literal codes through CodeWriter, with a clear code at the start and again
 * after every kLiteralsPerTable literals. SolidGif turns a list of colours into one palette entry
 * and one single-colour frame per colour.
 */
#include "gif_writer.h"

#include <algorithm>
#include <utility>

namespace tvl::test {
namespace {

constexpr int kMinimumCodeSize = 8;
constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
constexpr int kCodeWidth = 9;
// After a clear code each literal but the first adds a table entry; 250 keep the next entry below 512, where
// decoders widen the codes to 10 bits.
constexpr int kLiteralsPerTable = 250;

// GIF stores 16-bit fields low byte first.
void AppendU16(Bytes& bytes, int value) {
  bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// Packs fixed-width 9-bit codes least significant bit first and emits each byte as soon as it
// fills. Example: put(256) leaves buffer 256 with 9 bits and emits 0x00, keeping 1 bit. put(5)
// then ORs in 5 << 1, giving 11 with 10 bits, so it emits 0x0B and keeps 2 bits.
class CodeWriter {
 public:
  void put(int code) {
    buffer_ |= static_cast<std::uint32_t>(code) << bits_;
    bits_ += kCodeWidth;
    while (bits_ >= 8) {
      data_.push_back(static_cast<std::uint8_t>(buffer_ & 0xFF));
      buffer_ >>= 8;
      bits_ -= 8;
    }
  }
  // Zero-pads and flushes the last partial byte. data_ is moved out, so each writer produces one
  // stream.
  Bytes finish() {
    if (bits_ > 0) data_.push_back(static_cast<std::uint8_t>(buffer_ & 0xFF));
    return std::move(data_);
  }

 private:
  Bytes data_;
  std::uint32_t buffer_ = 0;
  int bits_ = 0;
};

// Every pixel becomes its own literal code and no multi-pixel strings are used. The output is
// larger than real LZW, but it needs no dictionary lookups.
Bytes Lzw(const std::vector<std::uint8_t>& indices) {
  CodeWriter writer;
  int literals = 0;
  writer.put(kClearCode);
  for (std::uint8_t index : indices) {
    if (literals == kLiteralsPerTable) {
      writer.put(kClearCode);
      literals = 0;
    }
    writer.put(index);
    ++literals;
  }
  writer.put(kEndCode);
  return writer.finish();
}

// Writes chunks of at most 255 bytes, each led by its length, then a zero-length block as
// terminator. Example: 600 bytes give blocks of 255, 255 and 90, followed by 0.
void AppendSubBlocks(Bytes& bytes, const Bytes& data) {
  for (std::size_t offset = 0; offset < data.size(); offset += 255) {
    const std::size_t length = std::min<std::size_t>(255, data.size() - offset);
    bytes.push_back(static_cast<std::uint8_t>(length));
    bytes.insert(bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(offset),
                 data.begin() + static_cast<std::ptrdiff_t>(offset + length));
  }
  bytes.push_back(0);
}

}  // namespace

Bytes WriteGif(int width, int height, const std::vector<std::uint32_t>& palette, const std::vector<GifFrame>& frames) {
  Bytes bytes = ToBytes("GIF89a");
  AppendU16(bytes, width);
  AppendU16(bytes, height);
  bytes.push_back(0xF7);  // a global table of 256 colours, 8 bits per channel
  bytes.push_back(0);     // background index
  bytes.push_back(0);     // no aspect ratio
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t colour = i < static_cast<int>(palette.size()) ? palette[static_cast<std::size_t>(i)] : 0;
    bytes.push_back(static_cast<std::uint8_t>((colour >> 16) & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((colour >> 8) & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(colour & 0xFF));
  }
  for (const GifFrame& frame : frames) {
    if (frame.delay) {
      bytes.insert(bytes.end(), {0x21, 0xF9, 0x04, 0x04});  // graphic control: leave the frame in place
      AppendU16(bytes, *frame.delay);
      bytes.insert(bytes.end(), {0x00, 0x00});
    }
    // Image separator. The frame is placed at (0, 0) and spans the full canvas.
    bytes.push_back(0x2C);
    AppendU16(bytes, 0);
    AppendU16(bytes, 0);
    AppendU16(bytes, width);
    AppendU16(bytes, height);
    bytes.push_back(0);  // no local table, not interlaced
    // kMinimumCodeSize 8 makes the clear code 256 and the end code 257, and the first code width
    // 9, which matches kCodeWidth.
    bytes.push_back(kMinimumCodeSize);
    AppendSubBlocks(bytes, Lzw(frame.indices));
  }
  // GIF trailer; it ends the file after the last frame.
  bytes.push_back(0x3B);
  return bytes;
}

Bytes SolidGif(int width, int height, const std::vector<std::uint32_t>& colours, std::optional<int> delay) {
  std::vector<std::uint32_t> palette;
  std::vector<GifFrame> frames;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    // Alpha is dropped for the colour table. Frame i below is filled entirely with palette index
    // i.
    palette.push_back(colours[i] & 0xFFFFFF);
    frames.push_back({std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, static_cast<std::uint8_t>(i)),
                      delay});
  }
  return WriteGif(width, height, palette, frames);
}

}  // namespace tvl::test
