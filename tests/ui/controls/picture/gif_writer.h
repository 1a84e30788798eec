#pragma once
// A small GIF writer for test images: full-size frames over one 256-entry colour table, each frame with or
// without a frame delay. The LZW stream uses literal codes only, restarting the table before codes would
// widen, which every decoder reads.

#include "base/bytes.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tvl::test {

struct GifFrame {
  std::vector<std::uint8_t> indices;  // width × height colour-table indices, row-major from the top
  std::optional<int> delay;           // hundredths of a second; absent: no graphic control block at all
};

// palette: up to 256 colours as 0xRRGGBB.
Bytes WriteGif(int width, int height, const std::vector<std::uint32_t>& palette, const std::vector<GifFrame>& frames);

// One solid frame per colour (0xAARRGGBB, alpha ignored), all with the same delay.
Bytes SolidGif(int width, int height, const std::vector<std::uint32_t>& colours, std::optional<int> delay);

}  // namespace tvl::test
