// Any file name gives its tags without fault. Tags are pieces of the name, read without regard to the case of
// ASCII letters, and each ends where its closing marker begins. A name built from tags in one of the installer's
// name forms gives those tags back.

#include "base/distribution_tags.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

enum class Case { Lower, Upper };

// ASCII letters changed to one case, stepping over double-byte characters of code page 936 whole.
std::string WithCase(std::string_view text, Case to) {
  std::string result(text);
  for (std::size_t i = 0; i < result.size(); ++i) {
    const auto c = static_cast<unsigned char>(result[i]);
    if (c >= 0x81 && c <= 0xFE) {
      ++i;
    } else if (to == Case::Lower && c >= 'A' && c <= 'Z') {
      result[i] = static_cast<char>(c + ('a' - 'A'));
    } else if (to == Case::Upper && c >= 'a' && c <= 'z') {
      result[i] = static_cast<char>(c - ('a' - 'A'));
    }
  }
  return result;
}

bool Has(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool Same(const tvl::DistributionTags& a, const tvl::DistributionTags& b) {
  return a.BID == b.BID && a.AID == b.AID && a.PID == b.PID;
}

void CheckAnyName(std::string_view name) {
  const tvl::DistributionTags tags = tvl::DistributionTagsFromFileName(name);
  const std::string lowered = WithCase(name, Case::Lower);
  for (const std::string* tag : {&tags.BID, &tags.AID, &tags.PID}) {
    if (!Has(lowered, *tag)) std::abort();
  }
  if (Has(lowered, "p_")) {
    if (Has(tags.BID, "_p") || Has(tags.PID, ".exe")) std::abort();
  } else if (Has(tags.BID, ".exe") || !tags.PID.empty()) {
    std::abort();
  }
  if (tags.BID.empty() && tags.PID.empty() && Has(tags.AID, ".exe")) std::abort();
  if (!Same(tags, tvl::DistributionTagsFromFileName(WithCase(name, Case::Upper))) ||
      !Same(tags, tvl::DistributionTagsFromFileName(lowered))) {
    std::abort();
  }
}

// A tag that cannot be mistaken for a marker or run into one: no '_', '.', 'b' or 'p' in any case ("shop" or
// "bid" just before a '_' would read as one).
std::string TakeTag(FuzzedDataProvider& input) {
  std::string tag = input.ConsumeRandomLengthString(12);
  for (char& c : tag) {
    if (c == '_' || c == '.' || c == 'b' || c == 'B' || c == 'p' || c == 'P') c = 'x';
  }
  return tag;
}

void CheckBuiltName(FuzzedDataProvider& input) {
  const std::string aid = TakeTag(input);
  std::string bid = TakeTag(input);
  const std::string pid = TakeTag(input);
  if (bid.empty()) bid = "1";
  const int form = input.ConsumeIntegralInRange(0, 3);
  std::string name;
  tvl::DistributionTags expected;
  switch (form) {
    case 0:
      name = "TvlInstall_" + aid + ".exe";
      expected.AID = aid;
      break;
    case 1:
      name = "TvlInstall_" + aid + "_bid_" + bid + ".exe";
      expected = {bid, aid, ""};
      break;
    case 2:
      name = "TvlInstall_" + aid + "_bid_" + bid + "_p_" + pid + ".exe";
      expected = {bid, aid, pid};
      break;
    default:
      name = "TvlInstall2052_" + aid + ".exe";
      expected.AID = aid;
      break;
  }
  if (input.ConsumeBool()) name = WithCase(name, Case::Upper);
  expected = {WithCase(expected.BID, Case::Lower), WithCase(expected.AID, Case::Lower),
              WithCase(expected.PID, Case::Lower)};
  if (!Same(tvl::DistributionTagsFromFileName(name), expected)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0 && data[0] == 'B') {
    FuzzedDataProvider input(data + 1, size - 1);
    CheckBuiltName(input);
    return 0;
  }
  CheckAnyName(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
