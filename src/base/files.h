#pragma once
// Whole-file reads and writes by code-page-936 path.

#include "base/bytes.h"

#include <optional>
#include <string_view>

namespace tvl {

// Creates or replaces the file. False when it cannot be opened or fully written.
bool WriteWholeFile(std::string_view path, ByteView bytes);

// Empty optional when the file cannot be opened or read.
std::optional<Bytes> ReadWholeFile(std::string_view path);

}  // namespace tvl
