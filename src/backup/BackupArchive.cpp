#include "backup/BackupArchive.h"

#include <algorithm>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/Codec.h"
#include "base/Text.h"

namespace orvela::backup {

const char* const kEncryptionKeyLabel = "ZNDBKP-ENC|";
const char* const kMacKeyLabel = "ZNDBKP-MAC|";

namespace {
const std::string_view kTag = "ZNDBKP1|";
constexpr int kDerivationRounds = 4096;
constexpr size_t kMacLength = 64;  // HMAC-SHA-256 in hexadecimal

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

// Keystream block n is SHA-256(key | iv | n as 8 big-endian bytes), 32 bytes of stream per block.
constexpr size_t kStreamBlock = 32;
// Below this, one thread does the whole job sooner than several can be started (a thread starts in
// well under a tenth of a millisecond; 128 KiB of keystream takes about half a millisecond).
constexpr size_t kBytesPerWorker = 1 << 17;
// The most keystream an ArchiveSealer makes ahead of its text. The thread making it goes on while
// the text is sealed, until the sealing catches up with it, so a large ledger's text finds its first
// megabytes of stream ready; only what is made takes memory.
constexpr size_t kMostAhead = 8 << 20;
constexpr unsigned kMostWorkers = 4;
// Below this, a piece's MAC is worked out on the same thread as its Base64 text.
constexpr size_t kSideBySideBytes = 1 << 17;

// Makes keystream blocks. One stream serves every block, and the block input is laid out once with
// only its counter changing: a fresh context per block cost more than the hashing.
class KeystreamBlocks {
 public:
  KeystreamBlocks(std::string_view key, std::string_view iv) {
    input_.append(key).append(iv).append(8, '\0');
    counter_ = reinterpret_cast<unsigned char*>(input_.data() + key.size() + iv.size());
  }
  void Make(uint64_t n, unsigned char* out) {
    for (int i = 0; i < 8; ++i) counter_[i] = static_cast<unsigned char>(n >> (56 - 8 * i));
    digest_.Add(input_).FinishInto(out);
  }

 private:
  Sha256Stream digest_;
  std::string input_;
  unsigned char* counter_ = nullptr;
};

// XORs the keystream into blocks [from, to) of data, whose first byte is at stream block
// firstBlock. False when SHA-256 fails (the caller throws: a worker thread must not).
bool XorBlocks(std::string_view key, std::string_view iv, char* data, size_t size, uint64_t firstBlock, uint64_t from,
               uint64_t to) try {
  KeystreamBlocks stream(key, iv);
  unsigned char block[kStreamBlock];
  for (uint64_t b = from; b < to; ++b) {
    stream.Make(firstBlock + b, block);
    size_t offset = b * kStreamBlock;
    size_t count = std::min(kStreamBlock, size - offset);
    for (size_t i = 0; i < count; ++i) data[offset + i] ^= static_cast<char>(block[i]);
  }
  return true;
} catch (const std::runtime_error&) {
  return false;
}

unsigned WorkersFor(size_t bytes) {
  size_t cores = std::clamp(std::thread::hardware_concurrency(), 1u, kMostWorkers);
  return static_cast<unsigned>(std::clamp<size_t>(bytes / kBytesPerWorker, 1, cores));
}

// XORs the keystream into data, whose first byte is at stream block firstBlock. Blocks are
// independent, so a large text is split between a few threads.
void XorKeystream(std::string_view key, std::string_view iv, char* data, size_t size, uint64_t firstBlock = 0) {
  uint64_t blocks = (size + kStreamBlock - 1) / kStreamBlock;
  if (blocks == 0) return;
  unsigned workers = WorkersFor(size);
  uint64_t share = (blocks + workers - 1) / workers;
  auto from = [&](unsigned w) { return std::min(blocks, w * share); };
  std::vector<char> done(workers, 0);
  {
    std::vector<std::jthread> threads;
    for (unsigned w = 1; w < workers; ++w)
      threads.emplace_back([&, w] { done[w] = XorBlocks(key, iv, data, size, firstBlock, from(w), from(w + 1)); });
    done[0] = XorBlocks(key, iv, data, size, firstBlock, from(0), from(1));
  }
  if (std::find(done.begin(), done.end(), 0) != done.end()) throw std::runtime_error("SHA-256 is not available");
}

std::string EnvelopeHead(std::string_view salt, std::string_view iv) {
  std::string head(kTag);
  head.append(HexLower(salt)).append("|").append(HexLower(iv)).append("|");
  return head;
}

// An envelope made in memory.
class EnvelopeText final : public EnvelopeOut {
 public:
  explicit EnvelopeText(std::string& text) : text_(text) {}
  bool Append(std::string_view bytes) override {
    text_.append(bytes);
    return true;
  }
  bool WriteAt(size_t offset, std::string_view bytes) override {
    text_.replace(offset, bytes.size(), bytes);
    return true;
  }

 private:
  std::string& text_;
};
}  // namespace

BackupKeys DeriveBackupKeys(std::string_view passphrase, std::string_view salt) {
  // One stream serves every round (each finish starts it afresh): a new one per round cost more
  // than the hashing.
  Sha256Stream stream;
  std::string h(32, '\0');
  auto* digest = reinterpret_cast<unsigned char*>(h.data());
  stream.Add(kEncryptionKeyLabel).Add(passphrase).Add(salt).FinishInto(digest);
  for (int k = 1; k <= kDerivationRounds; ++k) stream.Add(h).Add(passphrase).Add(salt).FinishInto(digest);
  BackupKeys keys;
  keys.macKey = stream.Add(kMacKeyLabel).Add(h).Add(salt).Finish();
  keys.encryptionKey = std::move(h);
  return keys;
}

std::string KeystreamXor(std::string_view encryptionKey, std::string_view iv, std::string_view data) {
  std::string out(data);
  XorKeystream(encryptionKey, iv, out.data(), out.size());
  return out;
}

std::string ArchiveMac(std::string_view macKey, std::string_view salt, std::string_view iv,
                       std::string_view ciphertext) {
  return HexLower(HmacSha256(macKey, {kTag, salt, iv, ciphertext}));
}

ArchiveSealer::ArchiveSealer(std::string_view passphrase)
    : salt_(SecureRandomBytes(16)),
      iv_(SecureRandomBytes(16)),
      stream_(std::make_unique_for_overwrite<char[]>(kMostAhead)),
      ahead_([this, passphrase = std::string(passphrase)](std::stop_token stop) { RunAhead(passphrase, stop); }) {}

void ArchiveSealer::RunAhead(const std::string& passphrase, const std::stop_token& stop) noexcept {
  try {
    keys_ = DeriveBackupKeys(passphrase, salt_);
  } catch (const std::exception&) {
    keys_ = BackupKeys{};  // Begin throws: a thread must not
  }
  keysDone_.store(true, std::memory_order_release);
  keysDone_.notify_all();
  if (keys_.encryptionKey.empty()) return;
  try {
    KeystreamBlocks stream(keys_.encryptionKey, iv_);
    for (size_t made = 0; !stop.stop_requested() && made < kMostAhead; made += kStreamBlock) {
      stream.Make(made / kStreamBlock, reinterpret_cast<unsigned char*>(stream_.get() + made));
      made_.store(made + kStreamBlock, std::memory_order_release);
    }
  } catch (const std::exception&) {
    // What was made stands; the sealing makes the rest itself (and throws if it cannot either).
  }
}

void ArchiveSealer::Begin(EnvelopeOut& out) {
  // A second seal would use the same keystream for another text.
  if (begun_) throw std::logic_error("An archive sealer seals one text only");
  begun_ = true;
  keysDone_.wait(false, std::memory_order_acquire);
  if (keys_.encryptionKey.empty()) throw std::runtime_error("SHA-256 is not available");
  out_ = &out;
  std::string head = EnvelopeHead(salt_, iv_);
  macAt_ = head.size();
  head.append(kMacLength, '0').append("|");  // room for the MAC, written once the text is sealed
  ok_ = out.Append(head);
  mac_.emplace(keys_.macKey);
  mac_->Add(kTag).Add(salt_).Add(iv_);
  pending_.reserve(kSealedPiece);
}

void ArchiveSealer::Add(std::string_view text) {
  if (!mac_) throw std::logic_error("An archive sealer takes text only between Begin and Finish");
  while (!text.empty()) {
    size_t take = std::min(kSealedPiece - pending_.size(), text.size());
    pending_.append(text.substr(0, take));
    text.remove_prefix(take);
    if (pending_.size() == kSealedPiece) SealPending();
  }
}

bool ArchiveSealer::Finish() {
  if (!mac_) throw std::logic_error("An archive sealer takes text only between Begin and Finish");
  if (!pending_.empty()) SealPending();
  ahead_.request_stop();  // whatever it made beyond the text is not wanted
  std::string mac = HexLower(mac_->Finish());
  mac_.reset();
  ok_ = ok_ && out_->WriteAt(macAt_, mac);
  return ok_;
}

// How many bytes of the stream made ahead cover the text from offset on. Once the thread making it
// has fallen behind the text, it is stopped: the sealing makes the rest itself, on every core.
size_t ArchiveSealer::AheadFor(uint64_t offset, size_t size) {
  size_t made = made_.load(std::memory_order_acquire);
  if (made < offset + size && ahead_.joinable()) {
    ahead_.request_stop();
    ahead_.join();
    made = made_.load(std::memory_order_acquire);
  }
  return made > offset ? std::min<size_t>(size, made - offset) : 0;
}

// Encrypts the text waiting, adds it to the MAC and writes its Base64 text. Pieces are whole
// keystream blocks and whole Base64 groups, so each is sealed on its own as part of one text.
void ArchiveSealer::SealPending() {
  if (ok_) {
    char* data = pending_.data();
    size_t size = pending_.size();
    size_t ahead = AheadFor(sealed_, size);
    const char* stream = stream_.get() + sealed_;
    for (size_t i = 0; i < ahead; ++i) data[i] ^= stream[i];
    if (ahead < size)
      XorKeystream(keys_.encryptionKey, iv_, data + ahead, size - ahead, (sealed_ + ahead) / kStreamBlock);
    // The MAC and the Base64 text both read the whole piece, so they are worked out side by side.
    auto launch = size < kSideBySideBytes ? std::launch::deferred : std::launch::async;
    auto mac = std::async(launch, [this] { mac_->Add(pending_); });
    encoded_.clear();
    AppendBase64(encoded_, pending_);
    mac.get();
    ok_ = out_->Append(encoded_);
  }
  sealed_ += pending_.size();
  pending_.clear();
}

std::string ArchiveSealer::Seal(std::string plaintext) {
  std::string envelope;
  envelope.reserve(kTag.size() + 2 * 33 + kMacLength + 1 + (plaintext.size() + 2) / 3 * 4);
  EnvelopeText out(envelope);
  Begin(out);
  Add(plaintext);
  (void)Finish();  // text in memory cannot refuse a write
  return envelope;
}

std::string EncryptArchive(std::string plaintext, std::string_view passphrase) {
  return ArchiveSealer(passphrase).Seal(std::move(plaintext));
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
  if (saltText.size() != 32 || ivText.size() != 32 || macText.size() != kMacLength) return Refuse(kDamaged);

  auto salt = HexDecode(saltText);
  auto iv = HexDecode(ivText);
  auto ciphertext = salt && iv ? Base64Decode(cipherText) : std::nullopt;
  if (!ciphertext) return Refuse(kDamaged);

  BackupKeys keys = DeriveBackupKeys(passphrase, *salt);
  std::string expected = ArchiveMac(keys.macKey, *salt, *iv, *ciphertext);
  // All 64 characters are compared whatever the first difference, so timing tells nothing.
  if (!ConstantTimeEquals(expected, macText)) return Refuse(kWrongPassword);

  OpenedArchive out;
  out.plaintext = std::move(*ciphertext);
  XorKeystream(keys.encryptionKey, *iv, out.plaintext.data(), out.plaintext.size());
  return out;
}

}  // namespace orvela::backup
