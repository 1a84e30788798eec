#pragma once
// The RC4 stream cipher that both reports and the promotion marker file use.

#include "base/bytes.h"

#include <string_view>

namespace tvl {

// Enciphers and deciphers alike. An empty key skips the key schedule, so the
// identity permutation still yields a keystream.
Bytes Rc4(ByteView data, std::string_view key);

}  // namespace tvl
