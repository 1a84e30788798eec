#include "installer/core/login_config.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

std::string Written(const DistributionTags& tags) {
  std::string text;
  for (const IniValue& value : LoginConfigValues(tags)) text += value.key + "=" + value.value + ";";
  return text;
}

TEST(LoginConfig, NonEmptyTagsInTheOrderBidAidPid) {
  EXPECT_EQ(Written({"12", "abc", "34"}), "BID=12;AID=abc;PID=34;");
  EXPECT_EQ(Written({"", "abc", ""}), "AID=abc;");
  EXPECT_EQ(Written({"7", "", "bid_1"}), "BID=7;PID=bid_1;");
  EXPECT_EQ(Written({"", "", ""}), "");
}

}  // namespace
}  // namespace tvl
