#pragma once
// Message digests named by their CryptoAPI algorithm ids, because that is how pack digests and password hashes
// are defined. The Windows build asks the system's crypto provider; the Linux build maps the ids onto libcrypto.

#include "base/bytes.h"

#include <string>

namespace tvl {

namespace calg {
inline constexpr int kMd5 = 0x8003;
inline constexpr int kSha1 = 0x8004;
inline constexpr int kSha256 = 0x800C;
inline constexpr int kSha384 = 0x800D;
inline constexpr int kSha512 = 0x800E;
}  // namespace calg

// Upper-case hex of the digest, as many bytes as the algorithm yields. Empty text when the algorithm is unknown,
// the digest does not fit into hashLength bytes, or the provider fails: callers treat every failure alike.
std::string HashBytes(ByteView bytes, int algorithmId, int hashLength);

}  // namespace tvl
