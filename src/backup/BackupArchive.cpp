#include "backup/BackupArchive.h"

#include <stdexcept>

#include "base/Codec.h"
#include "base/Text.h"

namespace orvela::backup {

const char* const kEncryptionKeyLabel = "ZNDBKP-ENC|";
const char* const kMacKeyLabel = "ZNDBKP-MAC|";

namespace {
const std::string_view kTag = "ZNDBKP1|";
constexpr int kDerivationRounds = 4096;

const char kIncomplete[] = "This backup file appears incomplete.";
const char kDamaged[] = "This backup file appears damaged or incomplete.";
const char kWrongPassword[] = "Incorrect backup password or damaged backup file.";

// Every refusal is 403: the archive cannot be opened with this password.
OpenedArchive Refuse(const char* message) {
  OpenedArchive out;
  out.result = Result::Refused(403, message);
  return out;
}

// Bytes from the system's random source; a backup is never sealed with weaker ones.
std::string SecureRandomBytes(size_t count) {
  std::optional<std::string> out = RandomBytes(count);
  if (!out) throw std::runtime_error("The system's random source failed");
  return std::move(*out);
}
}  // namespace

BackupKeys DeriveBackupKeys(std::string_view passphrase, std::string_view salt) {
  std::string h = Sha256Stream().Add(kEncryptionKeyLabel).Add(passphrase).Add(salt).Finish();
  for (int k = 1; k <= kDerivationRounds; ++k) h = Sha256Stream().Add(h).Add(passphrase).Add(salt).Finish();
  BackupKeys keys;
  keys.macKey = Sha256Stream().Add(kMacKeyLabel).Add(h).Add(salt).Finish();
  keys.encryptionKey = std::move(h);
  return keys;
}

std::string KeystreamXor(std::string_view encryptionKey, std::string_view iv, std::string_view data) {
  std::string out(data);
  uint64_t block = 0;
  for (size_t offset = 0; offset < out.size(); offset += 32, ++block) {
    char counter[8];
    for (int i = 0; i < 8; ++i) counter[i] = static_cast<char>((block >> (56 - 8 * i)) & 0xFF);
    std::string stream = Sha256Stream().Add(encryptionKey).Add(iv).Add(std::string_view(counter, 8)).Finish();
    for (size_t i = 0; i < 32 && offset + i < out.size(); ++i) out[offset + i] ^= stream[i];
  }
  return out;
}

std::string ArchiveMac(std::string_view macKey, std::string_view salt, std::string_view iv,
                       std::string_view ciphertext) {
  std::string message;
  message.reserve(kTag.size() + salt.size() + iv.size() + ciphertext.size());
  message.append(kTag).append(salt).append(iv).append(ciphertext);
  return HexLower(HmacSha256(macKey, message));
}

std::string EncryptArchive(std::string_view plaintext, std::string_view passphrase) {
  std::string salt = SecureRandomBytes(16);
  std::string iv = SecureRandomBytes(16);
  BackupKeys keys = DeriveBackupKeys(passphrase, salt);
  std::string ciphertext = KeystreamXor(keys.encryptionKey, iv, plaintext);
  std::string mac = ArchiveMac(keys.macKey, salt, iv, ciphertext);
  std::string out(kTag);
  out.append(HexLower(salt)).append("|").append(HexLower(iv)).append("|").append(mac).append("|");
  out.append(Base64Encode(ciphertext));
  return out;
}

OpenedArchive OpenArchive(std::string_view envelope, std::string_view passphrase) {
  std::string text = Trim(envelope);
  if (text.compare(0, kTag.size(), kTag) != 0) return Refuse("This file is not a valid Zendri backup copy.");
  size_t bar1 = text.find('|', kTag.size());
  size_t bar2 = bar1 == std::string::npos ? bar1 : text.find('|', bar1 + 1);
  size_t bar3 = bar2 == std::string::npos ? bar2 : text.find('|', bar2 + 1);
  if (bar3 == std::string::npos) return Refuse(kIncomplete);

  std::string_view view(text);
  std::string_view saltText = view.substr(kTag.size(), bar1 - kTag.size());
  std::string_view ivText = view.substr(bar1 + 1, bar2 - bar1 - 1);
  std::string macText = AsciiLower(view.substr(bar2 + 1, bar3 - bar2 - 1));
  std::string_view cipherText = view.substr(bar3 + 1);
  if (saltText.size() != 32 || ivText.size() != 32 || macText.size() != 64) return Refuse(kDamaged);

  auto salt = HexDecode(saltText);
  auto iv = HexDecode(ivText);
  auto ciphertext = salt && iv ? Base64Decode(cipherText) : std::nullopt;
  if (!ciphertext) return Refuse(kDamaged);

  BackupKeys keys = DeriveBackupKeys(passphrase, *salt);
  std::string expected = ArchiveMac(keys.macKey, *salt, *iv, *ciphertext);
  // All 64 characters are compared whatever the first difference, so timing tells nothing.
  if (!ConstantTimeEquals(expected, macText)) return Refuse(kWrongPassword);

  OpenedArchive out;
  out.plaintext = KeystreamXor(keys.encryptionKey, *iv, *ciphertext);
  return out;
}

}  // namespace orvela::backup
