// Every pack SaveBytes produces loads back to the same entries, with or without a password, also after a pack
// that was itself loaded from a file is added to and saved again. SaveBytes may refuse only for the reasons it
// states: a field holding a separator, or a password hash that is not 64 characters.

#include "pack/resource_pack.h"

#include "base/bytes.h"
#include "base/codepage.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Entry {
  std::string name;
  tvl::Bytes data;
  std::string type;
};

bool Contains(tvl::ByteView field, tvl::ByteView part) {
  return std::search(field.begin(), field.end(), part.begin(), part.end()) != field.end();
}

bool HoldsSeparator(tvl::ByteView field) {
  return Contains(field, tvl::ResourcePack::kFieldSeparator) || Contains(field, tvl::ResourcePack::kEntrySeparator);
}

Entry TakeEntry(FuzzedDataProvider& input) {
  Entry entry;
  entry.name = input.ConsumeRandomLengthString(64);
  std::string data = input.ConsumeRandomLengthString(1024);
  entry.data.assign(data.begin(), data.end());
  entry.type = input.ConsumeRandomLengthString(16);
  return entry;
}

bool Storable(const std::vector<Entry>& entries) {
  return std::none_of(entries.begin(), entries.end(), [](const Entry& e) {
    return HoldsSeparator(tvl::AsBytes(e.name)) || HoldsSeparator(e.data) || HoldsSeparator(tvl::AsBytes(e.type));
  });
}

void ExpectEntries(const tvl::ResourcePack& pack, const std::vector<Entry>& entries) {
  if (pack.Count() != static_cast<int>(entries.size())) std::abort();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    if (pack.GetNameAt(index) != entries[i].name || pack.GetDataAt(index) != entries[i].data ||
        pack.GetTypeAt(index) != entries[i].type) {
      std::abort();
    }
  }
}

const std::string& LoadedText() {
  static const std::string text = tvl::Cp936FromUtf16(u"载入成功");
  return text;
}

const std::string& WrongPasswordText() {
  static const std::string text = tvl::Cp936FromUtf16(u"密码错误");
  return text;
}

// Saves what pack holds (entries), with the password given as text or as its hash, and checks that it loads back
// to them with the right password only. Returns the saved bytes, or nothing when SaveBytes rightly refused.
std::optional<tvl::Bytes> SaveAndCheck(const tvl::ResourcePack& pack, const std::vector<Entry>& entries,
                                       const std::string& password, bool giveHash) {
  const std::string hash = password.empty() ? std::string() : tvl::ResourcePack::HashPassword(password);
  std::optional<tvl::Bytes> saved = giveHash ? pack.SaveBytes(hash, true) : pack.SaveBytes(password);
  if (!Storable(entries)) {
    if (saved) std::abort();  // it would load back cut into other entries
    return std::nullopt;
  }
  if (!saved) std::abort();

  tvl::ResourcePack loaded;
  if (loaded.Load(*saved, password) != LoadedText()) std::abort();
  ExpectEntries(loaded, entries);
  if (!password.empty()) {
    tvl::ResourcePack byHash;
    if (byHash.Load(*saved, hash, true) != LoadedText()) std::abort();
    ExpectEntries(byHash, entries);
    if (tvl::ResourcePack::GetPasswordHash(*saved) != hash || !tvl::ResourcePack::CheckPassword(*saved, password)) {
      std::abort();
    }
    tvl::ResourcePack wrong;
    if (wrong.Load(*saved, password + "x") != WrongPasswordText() || wrong.Count() != 0) std::abort();
    if (wrong.Load(*saved) != WrongPasswordText() || wrong.Count() != 0) std::abort();
  } else if (tvl::ResourcePack::HasPassword(*saved)) {
    std::abort();
  }
  return saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string password = input.ConsumeBool() ? input.ConsumeRandomLengthString(16) : std::string();
  const bool giveHash = input.ConsumeBool();
  const std::size_t firstCount = input.ConsumeIntegralInRange<std::size_t>(0, 4);
  const std::size_t laterCount = input.ConsumeIntegralInRange<std::size_t>(0, 3);

  std::vector<Entry> entries;
  tvl::ResourcePack pack;
  for (std::size_t i = 0; i < firstCount; ++i) {
    entries.push_back(TakeEntry(input));
    pack.Add(entries.back().name, entries.back().data, entries.back().type);
  }
  std::optional<tvl::Bytes> saved = SaveAndCheck(pack, entries, password, giveHash);
  if (!saved) return 0;

  // A pack loaded from a file writes the header it read; entries added afterwards must survive that save too.
  tvl::ResourcePack reopened;
  if (reopened.Load(*saved, password) != LoadedText()) std::abort();
  for (std::size_t i = 0; i < laterCount; ++i) {
    entries.push_back(TakeEntry(input));
    reopened.Add(entries.back().name, entries.back().data, entries.back().type);
  }
  SaveAndCheck(reopened, entries, password, giveHash);
  return 0;
}
