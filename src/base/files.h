#pragma once
// Whole-file reads and writes by code-page-936 path.

#include "base/bytes.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace tvl {

// Creates or replaces the file. What stood at the name goes as a name (a link or a second name of another file
// is never written through); the new file is created new. False when it cannot be made or fully written.
bool WriteWholeFile(std::string_view path, ByteView bytes);

// Empty optional when the file cannot be opened or read, or holds more than maxBytes: a file someone else could
// have written is read with the bound of what it may sensibly hold.
std::optional<Bytes> ReadWholeFile(std::string_view path,
                                   std::uint64_t maxBytes = std::numeric_limits<std::uint64_t>::max());

}  // namespace tvl
