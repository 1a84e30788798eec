#pragma once
// Free space of a drive as the page shows it and the default-folder choice counts it.

#include <cstdint>
#include <string>
#include <string_view>

namespace tvl {

// Whole gigabytes free on the volume of a drive root ("D:\"; "D:" or "D" are completed). 0 when the drive
// cannot be asked.
std::uint64_t FreeSpaceGb(std::string_view root);

// The free gigabytes of a drive letter to one decimal: "12.3", "12" or "0".
std::string FreeSpaceText(std::string_view letter);

}  // namespace tvl
