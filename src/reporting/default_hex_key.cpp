#include "reporting/default_hex_key.h"

#include "build_settings.h"

#include <algorithm>
#include <string_view>

namespace tvl {
namespace {

constexpr std::size_t kHexKeyLength = 105;

constexpr bool IsPrintableAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '!' && c <= '~'; });
}

static_assert(settings::kHexKey.size() == kHexKeyLength, "the default hex key has 105 characters");
static_assert(IsPrintableAscii(settings::kHexKey), "the default hex key is printable ASCII");

}  // namespace

const std::string& DefaultHexKey() {
  // A function-local static is initialised once even if two threads arrive together.
  static const std::string key(settings::kHexKey);
  return key;
}

void BuildDefaultHexKey() { (void)DefaultHexKey(); }

}  // namespace tvl
