#include "suite/SecretProtection.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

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

struct CipherCtxDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

// Wipes key bytes when they go out of scope.
struct KeyBytes {
  std::string bytes;
  ~KeyBytes() {
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
  }
};

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The key when a usable one exists; with create, a new one is made when the file is missing.
bool LoadKey(bool create, KeyBytes& key) {
  std::lock_guard<std::mutex> lock(KeyMutex());
  const std::string path = SecretKeyPath();
  key.bytes = ReadWhole(path);
  if (key.bytes.size() == kKeyBytes) return true;
  if (!key.bytes.empty() || !create) return false;  // a damaged key is never silently replaced
  std::string fresh(kKeyBytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(fresh.data()), static_cast<int>(fresh.size())) != 1) return false;
  platform::CreatePrivateFile(path, fresh);
  OPENSSL_cleanse(fresh.data(), fresh.size());
  // Whoever won a race to create it, the file now holds the key everyone uses.
  key.bytes = ReadWhole(path);
  return key.bytes.size() == kKeyBytes;
}

std::string Base64Encode(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  size_t padding = (text.back() == '=') + (text.size() > 1 && text[text.size() - 2] == '=');
  out.resize(static_cast<size_t>(n) - padding);
  return out;
}

const unsigned char* U(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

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
  std::string nonce(kNonceBytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), static_cast<int>(nonce.size())) != 1)
    return std::nullopt;
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  std::string sealed(plain.size() + kTagBytes, '\0');
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  int len = 0;
  int tail = 0;
  // The prefix is bound in as associated data, so a sealed value cannot be relabelled.
  const std::string aad = kProtectedSecretPrefix;
  bool ok = EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, U(key.bytes), U(nonce)) == 1 &&
            EVP_EncryptUpdate(ctx.get(), nullptr, &len, U(aad), static_cast<int>(aad.size())) == 1 &&
            EVP_EncryptUpdate(ctx.get(), out, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                              static_cast<int>(plain.size())) == 1 &&
            EVP_EncryptFinal_ex(ctx.get(), out + len, &tail) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes), out + len + tail) == 1;
  if (!ok) return std::nullopt;
  return std::string(kProtectedSecretPrefix) + Base64Encode(nonce + sealed);
}

std::string UnprotectSecret(std::string_view stored) {
  if (!IsProtectedSecret(stored)) return std::string(stored);
  auto raw = Base64Decode(stored.substr(std::string_view(kProtectedSecretPrefix).size()));
  if (!raw || raw->size() < kNonceBytes + kTagBytes) return {};
  KeyBytes key;
  if (!LoadKey(false, key)) return {};
  const std::string nonce = raw->substr(0, kNonceBytes);
  std::string tag = raw->substr(raw->size() - kTagBytes);
  const std::string sealed = raw->substr(kNonceBytes, raw->size() - kNonceBytes - kTagBytes);
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return {};
  std::string plain(sealed.size() + 1, '\0');
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  int len = 0;
  int tail = 0;
  const std::string aad = kProtectedSecretPrefix;
  bool ok = EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, U(key.bytes), U(nonce)) == 1 &&
            EVP_DecryptUpdate(ctx.get(), nullptr, &len, U(aad), static_cast<int>(aad.size())) == 1 &&
            EVP_DecryptUpdate(ctx.get(), out, &len, U(sealed), static_cast<int>(sealed.size())) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag.data()) == 1 &&
            EVP_DecryptFinal_ex(ctx.get(), out + len, &tail) == 1;
  if (!ok) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return {};
  }
  plain.resize(static_cast<size_t>(len + tail));
  return plain;
}

}  // namespace orvela::suite
