// Any input: unpacking gives bytes or nothing, without crashing or allocating what the header merely claims.
// What unpacks must pack and unpack again to the same bytes.

#include "pack/packed_data.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::optional<tvl::Bytes> plain = tvl::TryUnpackData(tvl::ByteView(data, size));
  if (!plain) return 0;
  tvl::Bytes packed = tvl::PackData(*plain);
  if (packed.empty() || tvl::TryUnpackData(packed) != plain) std::abort();
  return 0;
}
