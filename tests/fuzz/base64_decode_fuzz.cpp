// Any text decodes without fault, to a bounded size, and what it decodes to survives a round trip.
#include "reporting/base64.h"

#include "base/bytes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tvl::Bytes decoded = tvl::Base64Decode(text);
  if (decoded.size() > (size + 3) / 4 * 3) std::abort();
  if (tvl::Base64Decode(tvl::Base64Encode(decoded)) != decoded) std::abort();
  return 0;
}
