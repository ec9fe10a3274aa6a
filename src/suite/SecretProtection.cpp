#include "suite/SecretProtection.h"

#include <mutex>

#include "base/Codec.h"
#include "base/Files.h"
#include "platform/Platform.h"

namespace orvela::suite {

const char* const kProtectedSecretPrefix = "zndsec:v1:";

namespace {

constexpr size_t kKeyBytes = 32;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;

std::mutex& KeyMutex() {
  static std::mutex m;
  return m;
}
std::string& KeyPathOverride() {
  static std::string path;
  return path;
}

// Wipes key bytes when they go out of scope.
struct KeyBytes {
  std::string bytes;
  ~KeyBytes() { WipeBytes(bytes); }
};

// The key when a usable one exists; with create, a new one is made when the file is missing.
bool LoadKey(bool create, KeyBytes& key) {
  std::lock_guard<std::mutex> lock(KeyMutex());
  const std::string path = SecretKeyPath();
  key.bytes = ReadWholeFile(path).value_or("");
  if (key.bytes.size() == kKeyBytes) return true;
  if (!key.bytes.empty() || !create) return false;  // a damaged key is never silently replaced
  std::optional<std::string> fresh = RandomBytes(kKeyBytes);
  if (!fresh) return false;
  platform::CreatePrivateFile(path, *fresh);
  WipeBytes(*fresh);
  // Whoever won a race to create it, the file now holds the key everyone uses.
  key.bytes = ReadWholeFile(path).value_or("");
  return key.bytes.size() == kKeyBytes;
}

}  // namespace

std::string SecretKeyPath() {
  const std::string& override = KeyPathOverride();
  if (!override.empty()) return override;
  return platform::UserConfigFolder() + "/orvela-vinto/secret.key";
}

void SetSecretKeyPathForTests(const std::string& path) {
  std::lock_guard<std::mutex> lock(KeyMutex());
  KeyPathOverride() = path;
}

bool IsProtectedSecret(std::string_view stored) { return stored.rfind(kProtectedSecretPrefix, 0) == 0; }

std::optional<std::string> ProtectSecret(std::string_view plain) {
  if (plain.empty()) return std::string();
  KeyBytes key;
  if (!LoadKey(true, key)) return std::nullopt;
  std::optional<std::string> nonce = RandomBytes(kNonceBytes);
  if (!nonce) return std::nullopt;
  // The prefix is bound in as associated data, so a sealed value cannot be relabelled.
  std::optional<std::string> sealed = AesGcmSeal(key.bytes, *nonce, kProtectedSecretPrefix, plain);
  if (!sealed) return std::nullopt;
  return std::string(kProtectedSecretPrefix) + Base64Encode(*nonce + *sealed);
}

std::string UnprotectSecret(std::string_view stored) {
  if (!IsProtectedSecret(stored)) return std::string(stored);
  auto raw = Base64Decode(stored.substr(std::string_view(kProtectedSecretPrefix).size()));
  if (!raw || raw->size() < kNonceBytes + kTagBytes) return {};
  KeyBytes key;
  if (!LoadKey(false, key)) return {};
  std::optional<std::string> plain =
      AesGcmOpen(key.bytes, raw->substr(0, kNonceBytes), kProtectedSecretPrefix, raw->substr(kNonceBytes));
  return plain ? std::move(*plain) : std::string();
}

}  // namespace orvela::suite
