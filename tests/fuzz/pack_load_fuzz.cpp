// Any input: Load gives one of its result texts and never crashes. What loads must save and load back to the
// same entries.

#include "pack/resource_pack.h"

#include "base/codepage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tvl::ByteView input(data, size);
  // The first byte, when there is one, also picks the password arguments, so the protected path is reached.
  std::string password = size > 0 && (data[0] & 1) ? "pw" : "";
  bool passwordIsHash = size > 0 && (data[0] & 2);

  tvl::ResourcePack pack;
  std::string result = pack.Load(input, password, passwordIsHash);
  std::string storedHash = tvl::ResourcePack::GetPasswordHash(input);
  if (!storedHash.empty() && (storedHash.size() != 64 || !tvl::ResourcePack::HasPassword(input))) std::abort();

  static const std::set<std::string> kResults = {
      tvl::Cp936FromUtf16(u"载入成功"),         tvl::Cp936FromUtf16(u"校验格式错误"),
      tvl::Cp936FromUtf16(u"资源数据为空"),     tvl::Cp936FromUtf16(u"重要数据效应失败"),
      tvl::Cp936FromUtf16(u"密码错误"),         tvl::Cp936FromUtf16(u"效验资源数据失败")};
  static const std::string kLoaded = tvl::Cp936FromUtf16(u"载入成功");
  if (kResults.count(result) == 0) std::abort();
  if (result != kLoaded || pack.Count() == 0) return 0;

  std::optional<tvl::Bytes> saved = pack.SaveBytes();
  // Loaded fields were cut at the separators, so they never hold one: saving them must succeed.
  if (!saved) std::abort();
  tvl::ResourcePack again;
  if (again.Load(*saved) != result || again.Count() != pack.Count()) std::abort();
  for (int i = 1; i <= pack.Count(); ++i) {
    if (again.GetNameAt(i) != pack.GetNameAt(i) || again.GetDataAt(i) != pack.GetDataAt(i) ||
        again.GetTypeAt(i) != pack.GetTypeAt(i)) {
      std::abort();
    }
  }
  return 0;
}
