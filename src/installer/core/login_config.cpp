#include "installer/core/login_config.h"

namespace tvl {

std::vector<IniValue> LoginConfigValues(const DistributionTags& tags) {
  std::vector<IniValue> values;
  for (const IniValue& candidate : {IniValue{"BID", tags.BID}, IniValue{"AID", tags.AID}, IniValue{"PID", tags.PID}}) {
    if (!candidate.value.empty()) values.push_back(candidate);
  }
  return values;
}

}  // namespace tvl
