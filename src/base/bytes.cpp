#include "base/bytes.h"

#include <algorithm>
#include <functional>

namespace tvl {

std::size_t FindBytes(ByteView haystack, ByteView needle, std::size_t from) {
  if (needle.empty() || from > haystack.size() || needle.size() > haystack.size() - from) return kNotFound;
  auto start = haystack.begin() + static_cast<std::ptrdiff_t>(from);
  auto it = std::search(start, haystack.end(), std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
  if (it == haystack.end()) return kNotFound;
  return static_cast<std::size_t>(it - haystack.begin());
}

}  // namespace tvl
