// The byte codec's cryptography against published vectors. Both builds run these: the Linux one
// (OpenSSL) and the Windows one (the system's CNG), so archives and sealed values match byte for byte.
#include <gtest/gtest.h>

#include "base/Codec.h"

namespace orvela {
namespace {

std::string Hex(const std::optional<std::string>& bytes) { return bytes ? HexLower(*bytes) : "<none>"; }

TEST(CryptoVectors, HmacAndPbkdf2MatchTheirRfcs) {
  // RFC 4231, test case 2.
  EXPECT_EQ(HexLower(HmacSha256("Jefe", "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  // RFC 7914, section 11.
  EXPECT_EQ(HexLower(Pbkdf2Sha256("passwd", "salt", 1, 64)),
            "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
            "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
}

TEST(CryptoVectors, StreamedDigestEqualsTheWholeOne) {
  const std::string text = "Tithe and offering, Sunday service";
  Sha256Stream stream;
  stream.Add(text.substr(0, 9)).Add("").Add(text.substr(9));
  EXPECT_EQ(stream.Finish(), Sha256(text));
}

// RFC 4231 test cases 2 (a short key) and 6 (a key longer than a block, hashed first), given
// whole and in pieces; and keys of every size around the block against the one-call HMAC.
TEST(CryptoVectors, StreamedHmacMatchesTheRfcAndTheOneCallHmac) {
  const std::string longKey(131, '\xAA');
  const std::string longMessage = "Test Using Larger Than Block-Size Key - Hash Key First";
  EXPECT_EQ(HexLower(HmacSha256Stream("Jefe").Add("what do ya ").Add("").Add("want for nothing?").Finish()),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  EXPECT_EQ(HexLower(HmacSha256Stream(longKey).Add(longMessage.substr(0, 20)).Add(longMessage.substr(20)).Finish()),
            "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
  const std::string message(100000, 'm');
  for (size_t keySize : {0, 1, 32, 63, 64, 65, 200}) {
    std::string key(keySize, static_cast<char>('k' + keySize % 7));
    HmacSha256Stream stream(key);
    for (size_t at = 0; at < message.size(); at += 4099) stream.Add(std::string_view(message).substr(at, 4099));
    EXPECT_EQ(stream.Finish(), HmacSha256(key, message)) << keySize;
  }
}

TEST(CryptoVectors, AesGcmMatchesTheNistCasesAndRefusesTampering) {
  const std::string key(32, '\0');
  const std::string nonce(12, '\0');
  struct Case {
    std::string plain;
    const char* sealedHex;  // ciphertext then tag
  };
  // McGrew and Viega's published AES-256-GCM test cases 13 and 14 (zero key, zero nonce).
  const Case cases[] = {
      {"", "530f8afbc74536b9a963b4f1c4cb738b"},
      {std::string(16, '\0'), "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919"},
  };
  for (const Case& c : cases) {
    std::optional<std::string> sealed = AesGcmSeal(key, nonce, "", c.plain);
    EXPECT_EQ(Hex(sealed), c.sealedHex);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(AesGcmOpen(key, nonce, "", *sealed).value_or("<fail>"), c.plain);
    std::string tampered = *sealed;
    tampered.back() = static_cast<char>(tampered.back() ^ 1);
    EXPECT_FALSE(AesGcmOpen(key, nonce, "", tampered).has_value());
    EXPECT_FALSE(AesGcmOpen(key, nonce, "other data", *sealed).has_value());
  }
  EXPECT_FALSE(AesGcmSeal(key.substr(1), nonce, "", "x").has_value());
}

TEST(CryptoVectors, RandomBytesAndComparison) {
  std::optional<std::string> a = RandomBytes(32);
  std::optional<std::string> b = RandomBytes(32);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->size(), 32u);
  EXPECT_NE(*a, *b);
  EXPECT_TRUE(ConstantTimeEquals(*a, *a));
  EXPECT_FALSE(ConstantTimeEquals(*a, *b));
  EXPECT_FALSE(ConstantTimeEquals("abc", "abcd"));
  std::string secret = "Harambee2025";
  WipeBytes(secret);
  EXPECT_EQ(secret, std::string(12, '\0'));
}

}  // namespace
}  // namespace orvela
