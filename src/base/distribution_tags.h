#pragma once
// The distribution tags carried in the installer's file name, e.g. TvlInstall_abc_bid_12_p_34.exe.

#include <string>
#include <string_view>

namespace tvl {

// The distribution channel of this copy (code-page-936 texts).
struct DistributionTags {
  std::string BID;
  std::string AID;
  std::string PID;
};

// fileName is the executable's name without its folder, as code-page-936 text. Parts that are missing stay
// empty.
DistributionTags DistributionTagsFromFileName(std::string_view fileName);

}  // namespace tvl
