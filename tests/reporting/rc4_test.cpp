#include "reporting/rc4.h"

#include "base/bytes.h"

#include "base/hex_upper.h"

#include <gtest/gtest.h>

#include <string>

namespace tvl {
namespace {

std::string KeyFromHex(std::string_view hex) {
  std::string key;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) key += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return key;
}

// Keystream vectors of RFC 6229 (the cipher applied to zero bytes yields the keystream). The 5- and
// 7-byte keys exercise the cyclic key repetition, 0x83 a key byte above 0x7F.
TEST(Rc4, KeystreamMatchesPublishedVectors) {
  struct Row {
    const char* keyHex;
    const char* first32Bytes;
  } rows[] = {
      {"0102030405", "B2396305F03DC027CCC3524A0A1118A86982944F18FC82D589C403A47A0D0919"},
      {"01020304050607", "293F02D47F37C9B633F2AF5285FEB46BE620F1390D19BD84E2E0FD752031AFC1"},
      {"0102030405060708", "97AB8A1BF0AFB96132F2F67258DA15A88263EFDB45C4A18684EF87E6B19E5B09"},
      {"0102030405060708090A0B0C0D0E0F10", "9AC7CC9A609D1EF7B2932899CDE41B975248C4959014126A6E8A84F11D1A9E1C"},
      {"833222772A", "80AD97BDC973DF8A2E879E92A497EFDA20F060C2F2E5126501D3D4FEA10D5FC0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keyHex);
    EXPECT_EQ(HexUpper(Rc4(Bytes(32, 0), KeyFromHex(row.keyHex))), row.first32Bytes);
  }
}

TEST(Rc4, TextKeysEncipherKnownTexts) {
  struct Row {
    const char* key;
    const char* plain;
    const char* cipherHex;
  } rows[] = {
      {"Key", "Plaintext", "BBF316E8D940AF0AD3"},
      {"Wiki", "pedia", "1021BF0420"},
      {"Secret", "Attack at dawn", "45A01F645FC35B383552544B9BF5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    const Bytes cipher = Rc4(AsBytes(row.plain), row.key);
    EXPECT_EQ(HexUpper(cipher), row.cipherHex);
    EXPECT_EQ(ToText(Rc4(cipher, row.key)), row.plain);
  }
}

TEST(Rc4, EmptyKeyUsesTheIdentityPermutation) {
  // With S the identity, the first three outputs are S[2], then S[5] and S[7] after the swaps.
  EXPECT_EQ(HexUpper(Rc4(Bytes(3, 0), "")), "020507");
  const Bytes text = ToBytes("report");
  EXPECT_EQ(Rc4(Rc4(text, ""), ""), text);
}

TEST(Rc4, EmptyDataGivesEmptyResult) { EXPECT_TRUE(Rc4({}, "Key").empty()); }

}  // namespace
}  // namespace tvl
