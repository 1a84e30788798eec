#include "pack/hash_bytes.h"

#include "base/hex_upper.h"

#include <memory>

#include <openssl/evp.h>

namespace tvl {
namespace {

const EVP_MD* DigestFor(int algorithmId) {
  switch (algorithmId) {
    case calg::kMd5: return EVP_md5();
    case calg::kSha1: return EVP_sha1();
    case calg::kSha256: return EVP_sha256();
    case calg::kSha384: return EVP_sha384();
    case calg::kSha512: return EVP_sha512();
    default: return nullptr;
  }
}

struct DigestContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using UniqueDigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextFree>;

}  // namespace

std::string HashBytes(ByteView bytes, int algorithmId, int hashLength) {
  const EVP_MD* digest = DigestFor(algorithmId);
  // The system provider refuses a buffer shorter than the digest; so do we.
  if (digest == nullptr || hashLength < EVP_MD_get_size(digest)) return {};

  UniqueDigestContext context(EVP_MD_CTX_new());
  unsigned char value[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!context || EVP_DigestInit_ex(context.get(), digest, nullptr) != 1 ||
      EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
      EVP_DigestFinal_ex(context.get(), value, &length) != 1) {
    return {};
  }
  return HexUpper(ByteView(value, length));
}

}  // namespace tvl
