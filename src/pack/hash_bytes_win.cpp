#include "pack/hash_bytes.h"

#include "base/hex_upper.h"
#include "base/unique_handle.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include <windows.h>
#include <wincrypt.h>

namespace tvl {
namespace {

struct CryptProviderTraits {
  using Handle = HCRYPTPROV;
  static Handle Invalid() { return 0; }
  static void Close(Handle handle) { ::CryptReleaseContext(handle, 0); }
};
using UniqueCryptProvider = UniqueHandle<CryptProviderTraits>;

struct CryptHashTraits {
  using Handle = HCRYPTHASH;
  static Handle Invalid() { return 0; }
  static void Close(Handle handle) { ::CryptDestroyHash(handle); }
};
using UniqueCryptHash = UniqueHandle<CryptHashTraits>;

// No CryptoAPI hash is longer than SHA-512; a larger buffer from the caller would only waste memory.
constexpr DWORD kLongestDigest = 64;

}  // namespace

std::string HashBytes(ByteView bytes, int algorithmId, int hashLength) {
  // A zero-length buffer would turn the value query into a size query, which "succeeds" without a digest.
  if (hashLength <= 0) return {};

  UniqueCryptProvider provider;
  if (!::CryptAcquireContextA(provider.put(), nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) return {};

  // Declared after the provider so it is destroyed first.
  UniqueCryptHash hash;
  if (!::CryptCreateHash(provider.get(), static_cast<ALG_ID>(algorithmId), 0, 0, hash.put())) return {};

  std::size_t done = 0;
  do {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    if (!::CryptHashData(hash.get(), bytes.data() + done, chunk, 0)) return {};
    done += chunk;
  } while (done < bytes.size());

  DWORD length = std::min(static_cast<DWORD>(hashLength), kLongestDigest);
  std::vector<BYTE> value(length);
  if (!::CryptGetHashParam(hash.get(), HP_HASHVAL, value.data(), &length, 0)) return {};
  return HexUpper(ByteView(value.data(), std::min<std::size_t>(length, value.size())));
}

}  // namespace tvl
