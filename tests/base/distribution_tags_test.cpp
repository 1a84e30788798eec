#include "base/distribution_tags.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

TEST(DistributionTags, ReadFromTheFileName) {
  struct Row {
    std::string_view fileName, AID, BID, PID;
  } rows[] = {
      {"TvlInstall_ABC_bid_12_p_34.exe", "abc", "12", "34"},
      {"tvlinstall_abc_bid_12.exe", "abc", "12", ""},
      {"tvlinstall_abc.exe", "abc", "", ""},
      {"tvlinstall2052_abc.exe", "abc", "", ""},
      {"setup.exe", "", "", ""},
      // "p_" is found inside "shop_", so BID is looked for up to "_p" and PID starts there.
      {"tvlinstall_shop_bid_1.exe", "shop", "", "bid_1"},
      {"TVLINSTALL_ABC.EXE", "abc", "", ""},
      {"tvlinstall_abc_p_9.exe", "abc", "", "9"},
      {"bid_5.exe", "", "5", ""},
      {"tvlinstall_abc.exe.bak", "abc", "", ""},
      {"tvlinstall_abc", "", "", ""},
      // With a tag present the AID stops at the next "_", which tvlinstall2052_ names lack; the fallback then
      // takes everything up to ".exe".
      {"tvlinstall2052_abc_bid_7.exe", "abc_bid_7", "7", ""},
      {"", "", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.fileName));
    DistributionTags tags = DistributionTagsFromFileName(row.fileName);
    EXPECT_EQ(tags.AID, row.AID);
    EXPECT_EQ(tags.BID, row.BID);
    EXPECT_EQ(tags.PID, row.PID);
  }
}

TEST(DistributionTags, LowerCasingLeavesDoubleByteCharactersWhole) {
  // 網 is BE 57: its second byte is an ASCII 'W' and must not become 'w' (BE 77 is another character).
  DistributionTags tags = DistributionTagsFromFileName("TvlInstall_\xBE\x57X_bid_\xBE\x57.exe");
  EXPECT_EQ(tags.AID, "\xBE\x57x");
  EXPECT_EQ(tags.BID, "\xBE\x57");
}

}  // namespace
}  // namespace tvl
