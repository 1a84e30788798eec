#pragma once
// Bytes as upper-case hex digits, two per byte, no separators.

#include "base/bytes.h"

#include <string>

namespace tvl {

std::string HexUpper(ByteView bytes);

}  // namespace tvl
