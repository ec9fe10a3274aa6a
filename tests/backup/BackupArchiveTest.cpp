#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "backup/BackupArchive.h"
#include "base/Codec.h"

namespace orvela::backup {
namespace {

const char kWrong[] = "Incorrect backup password or damaged backup file.";
const char kDamaged[] = "This backup file appears damaged or incomplete.";

std::string Bytes(int from, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>(from + i);
  return out;
}

// Known answers computed independently with Python's hashlib and hmac from the published
// algorithms (SHA-256 chain of 4097 rounds, SHA-256 counter keystream, HMAC-SHA-256), with
// salt = bytes 00..0f and iv = bytes 10..1f.
struct DerivationVector {
  const char* passphrase;
  const char* encryptionKeyHex;
  const char* macKeyHex;
};
const DerivationVector kDerivations[] = {
    {"Harambee2025", "f4dd10daf72c95942db08d16f05c0fce7422d355522bf9a020eae54b456702e0",
     "3ab987e4ebc9be67cc35405f88977453a62ebfb726f2109e289060e0304eb19f"},
    // "Zaka-Ñyumba": the Ñ enters as its UTF-8 bytes C3 91.
    {"Zaka-\xC3\x91yumba", "a331f7954c965194a6c4eb659e46dbe025c699e86997650dd9225f5e7d21650d",
     "abc616014cf0d2e84c8f858f415dad984841397d6d2764f2cbf9928a4ef09fdf"},
};
const char kKnownPlaintext[] = R"({"magic":"ZENDRI_BACKUP_ARCHIVE_V1","files":[]})";
const char kKnownCiphertextHex[] =
    "7cd4c89e1a0a333fc40e0043bdd8e3ce2488498c56a758a5e0380b04cb4d8d95d9614a669da9814ed6d1cbddc09d8a";
const char kKnownMac[] = "5900715c4c930e5de74cdd6573cac0adfe30daa5a3b27180c40231d699ca0475";
const char kKnownEnvelope[] =
    "ZNDBKP1|000102030405060708090a0b0c0d0e0f|101112131415161718191a1b1c1d1e1f|"
    "5900715c4c930e5de74cdd6573cac0adfe30daa5a3b27180c40231d699ca0475|"
    "fNTInhoKMz/EDgBDvdjjziSISYxWp1il4DgLBMtNjZXZYUpmnamBTtbRy93AnYo=";

TEST(BackupArchive, LabelsAreElevenCharactersEndingInBar) {
  for (std::string label : {kEncryptionKeyLabel, kMacKeyLabel}) {
    EXPECT_EQ(label.size(), 11u) << label;
    EXPECT_EQ(label.back(), '|') << label;
  }
}

TEST(BackupArchive, KeyDerivationMatchesIndependentVectors) {
  for (const auto& v : kDerivations) {
    BackupKeys keys = DeriveBackupKeys(v.passphrase, Bytes(0, 16));
    EXPECT_EQ(HexLower(keys.encryptionKey), v.encryptionKeyHex) << v.passphrase;
    EXPECT_EQ(HexLower(keys.macKey), v.macKeyHex) << v.passphrase;
  }
}

TEST(BackupArchive, KeystreamAndMacMatchIndependentVectors) {
  BackupKeys keys = DeriveBackupKeys("Harambee2025", Bytes(0, 16));
  // 47 bytes: one whole keystream block and part of the second.
  std::string ciphertext = KeystreamXor(keys.encryptionKey, Bytes(16, 16), kKnownPlaintext);
  EXPECT_EQ(HexLower(ciphertext), kKnownCiphertextHex);
  EXPECT_EQ(KeystreamXor(keys.encryptionKey, Bytes(16, 16), ciphertext), kKnownPlaintext);
  EXPECT_EQ(KeystreamXor(keys.encryptionKey, Bytes(16, 16), ""), "");
  EXPECT_EQ(ArchiveMac(keys.macKey, Bytes(0, 16), Bytes(16, 16), ciphertext), kKnownMac);
}

// Block n of the keystream is SHA-256(key | iv | n as 8 big-endian bytes), whatever the length:
// large archives are encrypted in several parts at once, and every part must use its own counters.
TEST(BackupArchive, KeystreamOfALargeArchiveFollowsTheCounterToTheLastBlock) {
  const std::string key = Sha256("key");
  const std::string iv = Bytes(16, 16);
  for (size_t size : {size_t{33}, size_t{(3 << 20) + 17}, size_t{4 << 20}}) {
    std::string stream = KeystreamXor(key, iv, std::string(size, '\0'));
    ASSERT_EQ(stream.size(), size);
    size_t mismatched = 0;
    for (uint64_t block = 0; block * 32 < size; ++block) {
      std::string counter;
      for (int i = 7; i >= 0; --i) counter += static_cast<char>((block >> (8 * i)) & 0xFF);
      std::string expected = Sha256Stream().Add(key).Add(iv).Add(counter).Finish().substr(0, size - block * 32);
      if (stream.compare(block * 32, expected.size(), expected) != 0) ++mismatched;
    }
    EXPECT_EQ(mismatched, 0u) << size;
  }
}

TEST(BackupArchive, OpensAnEnvelopeBuiltElsewhere) {
  OpenedArchive opened = OpenArchive(kKnownEnvelope, "Harambee2025");
  ASSERT_TRUE(opened.result.ok) << opened.result.message;
  EXPECT_EQ(opened.plaintext, kKnownPlaintext);
}

TEST(BackupArchive, RoundTripWithFreshSaltAndIvEachTime) {
  std::string document = R"({"magic":"ZENDRI_BACKUP_ARCHIVE_V1","appSlug":"orvela-vinto","files":[{"name":"a.json"}]})";
  std::string first = EncryptArchive(document, "Zaka-\xC3\x91yumba");
  std::string second = EncryptArchive(document, "Zaka-\xC3\x91yumba");
  EXPECT_EQ(first.rfind("ZNDBKP1|", 0), 0u);
  EXPECT_NE(first.substr(8, 32), second.substr(8, 32));   // salt
  EXPECT_NE(first.substr(41, 32), second.substr(41, 32));  // iv
  EXPECT_NE(first.substr(74), second.substr(74));          // mac and ciphertext
  for (const std::string& envelope : {first, second}) {
    OpenedArchive opened = OpenArchive(envelope, "Zaka-\xC3\x91yumba");
    ASSERT_TRUE(opened.result.ok) << opened.result.message;
    EXPECT_EQ(opened.plaintext, document);
  }
  OpenedArchive empty = OpenArchive(EncryptArchive("", "abcd"), "abcd");
  ASSERT_TRUE(empty.result.ok) << empty.result.message;
  EXPECT_EQ(empty.plaintext, "");
}

// A sealer makes the start of the keystream while the text is built, up to a limit (8 MiB); the
// text is sealed with that start and the rest made then, so the archive must open for a text
// within the stream made ahead and for one beyond its limit.
TEST(BackupArchive, ASealerThatRanAheadSealsWhatOpens) {
  for (size_t size : {size_t{1005}, size_t{(3 << 20) + 7}, size_t{(9 << 20) + 7}}) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('A' + i % 23);
    ArchiveSealer sealer("Harambee2025");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // lets it run ahead, to its limit at most
    std::string envelope = sealer.Seal(text);
    EXPECT_THROW((void)sealer.Seal(text), std::logic_error);
    OpenedArchive opened = OpenArchive(envelope, "Harambee2025");
    ASSERT_TRUE(opened.result.ok) << opened.result.message;
    EXPECT_TRUE(opened.plaintext == text) << size;
  }
}

// An envelope kept in memory as it is written, which can be told to refuse a write.
class RecordedEnvelope final : public EnvelopeOut {
 public:
  bool Append(std::string_view bytes) override {
    ++appends;
    if (appends == refuseAppend) return false;
    text.append(bytes);
    return true;
  }
  bool WriteAt(size_t offset, std::string_view bytes) override {
    ++overwrites;
    text.replace(offset, bytes.size(), bytes);
    return true;
  }
  std::string text;
  int appends = 0;
  int overwrites = 0;
  int refuseAppend = -1;
};

// A backup hands its text over in pieces of every size as the archive text is made; the sealed
// archive must open to the same text however it was cut, within the stream made ahead and past it.
TEST(BackupArchive, TextSealedPieceByPieceOpensToTheWholeText) {
  const size_t cuts[] = {1, 7, 65536, 100003, 3};
  for (size_t size : {size_t{0}, size_t{1005}, size_t{(3 << 20) + 7}}) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 19);
    ArchiveSealer sealer("Harambee2025");
    RecordedEnvelope out;
    sealer.Begin(out);
    size_t at = 0;
    for (int n = 0; at < size; ++n) {
      size_t take = std::min(cuts[n % 5], size - at);
      sealer.Add(std::string_view(text).substr(at, take));
      at += take;
    }
    ASSERT_TRUE(sealer.Finish());
    EXPECT_EQ(out.overwrites, 1);
    OpenedArchive opened = OpenArchive(out.text, "Harambee2025");
    ASSERT_TRUE(opened.result.ok) << opened.result.message << " " << size;
    EXPECT_TRUE(opened.plaintext == text) << size;
  }
}

TEST(BackupArchive, AWriteRefusedPartWayStopsTheSealing) {
  std::string text(3 << 20, 'r');
  ArchiveSealer sealer("Harambee2025");
  RecordedEnvelope out;
  out.refuseAppend = 2;  // the head goes, the first sealed piece does not
  sealer.Begin(out);
  sealer.Add(text);
  EXPECT_FALSE(sealer.Finish());
  EXPECT_EQ(out.appends, 2);  // nothing was offered after the refusal
  EXPECT_EQ(out.overwrites, 0);
  EXPECT_THROW(sealer.Add("more"), std::logic_error);
}

TEST(BackupArchive, AcceptsUpperCaseMacAndSurroundingWhiteSpace) {
  std::string envelope = kKnownEnvelope;
  for (size_t i = 74; i < 138; ++i) envelope[i] = static_cast<char>(std::toupper(envelope[i]));
  OpenedArchive opened = OpenArchive("  \t" + envelope + "\r\n", "Harambee2025");
  ASSERT_TRUE(opened.result.ok) << opened.result.message;
  EXPECT_EQ(opened.plaintext, kKnownPlaintext);
  // Line breaks inside the ciphertext are skipped by the Base64 reader.
  std::string wrapped = std::string(kKnownEnvelope);
  wrapped.insert(150, "\r\n");
  EXPECT_TRUE(OpenArchive(wrapped, "Harambee2025").result.ok);
}

std::string ChangeOne(std::string text, size_t at) {
  text[at] = text[at] == 'a' ? 'b' : (text[at] == 'A' ? 'B' : 'a');
  return text;
}

TEST(BackupArchive, EveryRefusalHasItsMessage) {
  const std::string good = kKnownEnvelope;
  struct Case {
    std::string name;
    std::string envelope;
    std::string passphrase;
    std::string message;
  };
  const std::string salt = "000102030405060708090a0b0c0d0e0f";
  const std::string iv = "101112131415161718191a1b1c1d1e1f";
  const std::string mac = kKnownMac;
  const Case cases[] = {
      {"not a backup", "PK\x03\x04 zip file", "Harambee2025", "This file is not a valid Zendri backup copy."},
      {"lower-case tag", "zndbkp1|" + good.substr(8), "Harambee2025", "This file is not a valid Zendri backup copy."},
      {"empty", "", "Harambee2025", "This file is not a valid Zendri backup copy."},
      {"two bars", "ZNDBKP1|" + salt + "|" + iv, "Harambee2025", "This backup file appears incomplete."},
      {"tag only", "ZNDBKP1|", "Harambee2025", "This backup file appears incomplete."},
      {"31-character salt", "ZNDBKP1|" + salt.substr(1) + "|" + iv + "|" + mac + "|AAAA", "Harambee2025", kDamaged},
      {"short iv", "ZNDBKP1|" + salt + "|" + iv.substr(2) + "|" + mac + "|AAAA", "Harambee2025", kDamaged},
      {"long mac", "ZNDBKP1|" + salt + "|" + iv + "|" + mac + "0|AAAA", "Harambee2025", kDamaged},
      {"salt not hex", "ZNDBKP1|" + salt.substr(0, 31) + "g|" + iv + "|" + mac + "|AAAA", "Harambee2025", kDamaged},
      {"iv not hex", "ZNDBKP1|" + salt + "|" + iv.substr(0, 31) + " |" + mac + "|AAAA", "Harambee2025", kDamaged},
      {"ciphertext of one symbol", "ZNDBKP1|" + salt + "|" + iv + "|" + mac + "|A", "Harambee2025", kDamaged},
      {"changed salt", ChangeOne(good, 8 + 5), "Harambee2025", kWrong},
      {"changed iv", ChangeOne(good, 41 + 31), "Harambee2025", kWrong},
      {"changed mac", ChangeOne(good, 74 + 10), "Harambee2025", kWrong},
      {"changed ciphertext", ChangeOne(good, 139 + 20), "Harambee2025", kWrong},
      {"empty ciphertext", "ZNDBKP1|" + salt + "|" + iv + "|" + mac + "|", "Harambee2025", kWrong},
      {"wrong password", good, "Harambee2024", kWrong},
      {"password with a trailing blank", good, "Harambee2025 ", kWrong},
  };
  for (const Case& c : cases) {
    OpenedArchive opened = OpenArchive(c.envelope, c.passphrase);
    EXPECT_FALSE(opened.result.ok) << c.name;
    EXPECT_EQ(opened.result.status, 403) << c.name;
    EXPECT_EQ(opened.result.message, c.message) << c.name;
    EXPECT_EQ(opened.plaintext, "") << c.name;
  }
}

TEST(ByteCodec, Base64FollowsRfc4648) {
  // RFC 4648 section 10 test vectors.
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(Base64Encode(plain), encoded);
    EXPECT_EQ(Base64Decode(encoded).value_or("<fail>"), plain);
  }
  EXPECT_EQ(Base64Decode("Zm9v\r\nYmFy").value_or("<fail>"), "foobar");
  EXPECT_FALSE(Base64Decode("Zm9vY").has_value());
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");  // FIPS 180-2
}

}  // namespace
}  // namespace orvela::backup
