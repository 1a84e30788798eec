#pragma once
// The size of the carried payload as the page shows it, the free-space check counts it and the uninstall entry
// records it.

#include <cstdint>
#include <string>
#include <vector>

namespace tvl {

// The bytes the files take on a drive whose allocation unit is clusterBytes: each file rounded up to whole
// clusters (an empty file takes none). With clusterBytes 0 (not known) the sizes count as they are. Saturates
// rather than wraps.
std::uint64_t BytesOnDrive(const std::vector<std::uint64_t>& fileSizes, std::uint64_t clusterBytes);

// Whole kilobytes of bytes, rounded up; at most the largest 32-bit value.
std::uint32_t KilobytesRoundedUp(std::uint64_t bytes);

// Megabytes (2^20 bytes) to two decimals, rounded up so that a size is never shown smaller than it is: "3.89",
// "0.01", "1024.00"; "0.00" only for nothing at all.
std::string MegabytesText(std::uint64_t bytes);

}  // namespace tvl
