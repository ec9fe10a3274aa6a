// The backup archive envelope: one line of text "ZNDBKP1|salt|iv|mac|ciphertext" around the inner
// archive document. Two keys come from the backup password and a fresh salt (4097 chained SHA-256
// rounds for the encryption key, one more for the MAC key); the cipher is a SHA-256 counter
// keystream; HMAC-SHA-256 covers the tag, salt, iv and ciphertext, so nothing is opened before the
// whole file is known to be intact. The functions are plain functions of their inputs, safe on any
// thread.
#pragma once
#include <atomic>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "base/Codec.h"
#include "base/Reply.h"

namespace orvela::backup {

// The fixed labels of the key derivation. Every archive depends on them: they never change.
extern const char* const kEncryptionKeyLabel;  // 11 ASCII characters ending in "|"
extern const char* const kMacKeyLabel;         // 11 ASCII characters ending in "|"

struct BackupKeys {
  std::string encryptionKey;  // 32 bytes
  std::string macKey;         // 32 bytes
};

BackupKeys DeriveBackupKeys(std::string_view passphrase, std::string_view salt);
// Encrypts and decrypts alike.
std::string KeystreamXor(std::string_view encryptionKey, std::string_view iv, std::string_view data);
// 64 lower-case hexadecimal digits.
std::string ArchiveMac(std::string_view macKey, std::string_view salt, std::string_view iv,
                       std::string_view ciphertext);

// Where an archive goes as it is sealed: the envelope's bytes in order, then the MAC written over
// the room kept for it near the start. False from either stops the sealing.
class EnvelopeOut {
 public:
  virtual ~EnvelopeOut() = default;
  virtual bool Append(std::string_view bytes) = 0;
  virtual bool WriteAt(size_t offset, std::string_view bytes) = 0;
};

// Seals one new archive with a fresh salt and IV. Made before the archive text is built: the keys
// are derived and the keystream made ahead on a thread of its own meanwhile. The text
// can then be sealed whole (Seal) or handed over in pieces and sealed as it comes (Begin, Add,
// Finish), so a large archive is never held whole, in either form.
class ArchiveSealer {
 public:
  explicit ArchiveSealer(std::string_view passphrase);
  ArchiveSealer(const ArchiveSealer&) = delete;
  ArchiveSealer& operator=(const ArchiveSealer&) = delete;
  // Once only: a second Seal or Begin throws std::logic_error.
  std::string Seal(std::string plaintext);

  void Begin(EnvelopeOut& out);
  void Add(std::string_view text);
  // Seals what is left and writes the MAC; false when out refused a write (nothing more was
  // written to it after that).
  [[nodiscard]] bool Finish();

 private:
  // Text is sealed in pieces of whole keystream blocks and whole Base64 groups.
  static constexpr size_t kSealedPiece = 3 * 256 * 1024;

  void RunAhead(const std::string& passphrase, const std::stop_token& stop) noexcept;
  size_t AheadFor(uint64_t offset, size_t size);
  void SealPending();

  std::string salt_;
  std::string iv_;
  // Written by the thread before it sets keysDone_; empty when they could not be made.
  BackupKeys keys_;
  std::atomic<bool> keysDone_{false};
  // The stream made ahead: its first made_ bytes, written by the thread before it moves made_ on.
  std::unique_ptr<char[]> stream_;
  std::atomic<size_t> made_{0};
  // The sealing under way.
  bool begun_ = false;
  EnvelopeOut* out_ = nullptr;
  std::optional<HmacSha256Stream> mac_;
  size_t macAt_ = 0;
  std::string pending_;   // text not yet sealed
  std::string encoded_;   // the Base64 text of the last piece sealed
  uint64_t sealed_ = 0;   // text bytes sealed so far
  bool ok_ = true;
  std::jthread ahead_;  // last: started once everything it writes exists
};

// The same, for a text that is ready now.
std::string EncryptArchive(std::string plaintext, std::string_view passphrase);

struct OpenedArchive {
  Result result;          // unless ok: status 403 and one of the four user messages
  std::string plaintext;  // empty unless ok
};
// Checks the envelope and its tag (in constant time), then decrypts. The plaintext is not parsed.
[[nodiscard]] OpenedArchive OpenArchive(std::string_view envelope, std::string_view passphrase);

}  // namespace orvela::backup
