#include "installer/core/payload_size.h"

#include "base/decimal_text.h"

#include <limits>

namespace tvl {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) { return b > kMax - a ? kMax : a + b; }

}  // namespace

std::uint64_t BytesOnDrive(const std::vector<std::uint64_t>& fileSizes, std::uint64_t clusterBytes) {
  std::uint64_t total = 0;
  for (std::uint64_t size : fileSizes) {
    std::uint64_t taken = size;
    if (clusterBytes > 1 && size % clusterBytes != 0) {
      taken = SaturatingAdd(size - size % clusterBytes, clusterBytes);
    }
    total = SaturatingAdd(total, taken);
  }
  return total;
}

std::uint32_t KilobytesRoundedUp(std::uint64_t bytes) {
  const std::uint64_t kilobytes = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
  return kilobytes > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                              : static_cast<std::uint32_t>(kilobytes);
}

std::string MegabytesText(std::uint64_t bytes) {
  constexpr std::uint64_t kMegabyte = 1024 * 1024;
  // Hundredths of a megabyte, rounded up; bytes / 2^20 * 100 in two steps so that no product overflows.
  const std::uint64_t whole = bytes / kMegabyte;
  const std::uint64_t rest = bytes % kMegabyte;
  std::uint64_t hundredths = rest * 100 / kMegabyte + ((rest * 100) % kMegabyte != 0 ? 1 : 0);
  std::uint64_t megabytes = whole;
  if (hundredths == 100) {
    ++megabytes;
    hundredths = 0;
  }
  return PaddedDecimal(megabytes) + "." + PaddedDecimal(hundredths, 2);
}

}  // namespace tvl
