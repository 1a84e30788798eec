// Any response header block splits into cookies without fault; every cookie comes from one line
// and has a name that the cookie store can take.
#include "reporting/set_cookie_lines.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view block(reinterpret_cast<const char*>(data), size);
  std::size_t total = 0;
  for (const tvl::CookieLine& cookie : tvl::SetCookieLines(block)) {
    if (cookie.name.empty() || cookie.name.find('=') != std::string::npos) std::abort();
    if (cookie.name.find("\r\n") != std::string::npos || cookie.data.find("\r\n") != std::string::npos) std::abort();
    total += cookie.name.size() + cookie.data.size();
  }
  if (total > size) std::abort();
  return 0;
}
