#include "base/distribution_tags.h"

#include "base/text_between.h"

#include <string>

namespace tvl {
namespace {

bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Only ASCII capitals are lowered. The second byte of a double-byte character is skipped: values 0x41-0x5A
// there look like capitals but belong to the character, and lowering them would change the tag's text.
std::string LowerAscii(std::string_view text) {
  std::string lowered(text);
  for (std::size_t i = 0; i < lowered.size(); ++i) {
    auto c = static_cast<unsigned char>(lowered[i]);
    if (IsLeadByte(c)) {
      ++i;
    } else if (c >= 'A' && c <= 'Z') {
      lowered[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lowered;
}

}  // namespace

DistributionTags DistributionTagsFromFileName(std::string_view fileName) {
  const std::string name = LowerAscii(fileName);
  DistributionTags tags;
  tags.BID = TextBetween(name, "bid_", ".exe");
  // "p_" is looked for anywhere, so a word ending in p (shop_) also switches to the bid_..._p form.
  if (name.find("p_") != std::string::npos) {
    tags.BID = TextBetween(name, "bid_", "_p");
    tags.PID = TextBetween(name, "p_", ".exe");
  }
  if (tags.BID.empty() && tags.PID.empty()) {
    tags.AID = TextBetween(name, "tvlinstall_", ".exe");
  } else {
    tags.AID = TextBetween(name, "tvlinstall_", "_");
  }
  if (tags.AID.empty()) tags.AID = TextBetween(name, "tvlinstall2052_", ".exe");
  return tags;
}

}  // namespace tvl
