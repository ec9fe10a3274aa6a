/*
 * Exercises the Base64 coder in both directions and the HMAC-SHA256 helper in its two call forms.
 * Fixed vectors pin the exact output, while round trips and comparisons between the forms cover
 * input that no vector lists.
 */
#include <gtest/gtest.h>

#include "base/Codec.h"

namespace orvela {
namespace {

// RFC 4648's test vectors: every length of remainder, padded with "=".
TEST(Codec, Base64MatchesTheStandardVectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(Base64Encode(plain), encoded) << plain;
    // A refused decode becomes "?", which differs from each plain text here, so even the empty
    // case tells failure from an empty result.
    EXPECT_EQ(Base64Decode(encoded).value_or("?"), plain) << encoded;
  }
}

TEST(Codec, Base64CarriesEveryByteValue) {
  std::string bytes;
  for (int round = 0; round < 3; ++round)
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  // 768, 767 and 766 bytes leave remainders of 0, 2 and 1 when divided by three, so each padding
  // form is round-tripped.
  for (size_t cut : {bytes.size(), bytes.size() - 1, bytes.size() - 2}) {
    std::string part = bytes.substr(0, cut);
    EXPECT_EQ(Base64Decode(Base64Encode(part)).value_or("?"), part) << cut;
  }
  // The six-bit groups are 62, 63 and 60, which reach both symbols of the standard alphabet, "+"
  // and "/".
  EXPECT_EQ(Base64Encode("\xFB\xFF"), "+/8=");
}

// RFC 4231 test case 2, and the same message given in pieces (one of them empty).
TEST(Codec, HmacOverPiecesEqualsHmacOverTheJoinedMessage) {
  const char key[] = "Jefe";
  const char expected[] = "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843";
  EXPECT_EQ(HexLower(HmacSha256(key, "what do ya want for nothing?")), expected);
  EXPECT_EQ(HexLower(HmacSha256(key, {"what do ya ", "", "want for nothing?"})), expected);
  EXPECT_EQ(HmacSha256(key, {}), HmacSha256(key, ""));
}

}  // namespace
}  // namespace orvela
