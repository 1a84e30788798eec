#pragma once
// The process-wide default key of the hex-form cipher (the Promotion.ini marker).

#include <string>

namespace tvl {

// Start-up calls this once, before any worker thread exists, so the key is ready
// when the report thread needs it.
void BuildDefaultHexKey();

// The key that EncipherHex uses when it is given none. Should start-up not have
// built it yet, the first use builds it: an empty key would leave RC4 with the
// identity permutation, which hides nothing.
const std::string& DefaultHexKey();

}  // namespace tvl
