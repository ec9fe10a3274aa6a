// Secrets at rest on Windows: each value sealed for the current user with the system's data
// protection (DPAPI, current-user scope), as Windows programs keep them. The stored text is
// "zndsec:dpapi:" and Base64 of the sealed blob; a value sealed by the Linux build ("zndsec:v1:")
// or by another user cannot be opened here and reads as empty, like any foreign sealed value. There
// is no key file: the secret-key path is kept only so tests may point it somewhere.
#include <windows.h>
#include <dpapi.h>

#include <mutex>

#include "base/Codec.h"
#include "platform/Platform.h"
#include "suite/SecretProtection.h"

namespace orvela::suite {

const char* const kProtectedSecretPrefix = "zndsec:dpapi:";

namespace {

// Every sealed form begins so, whichever build wrote it.
constexpr std::string_view kSealedFamily = "zndsec:";

std::mutex& PathMutex() {
  static std::mutex m;
  return m;
}
std::string& KeyPathOverride() {
  static std::string path;
  return path;
}

struct LocalMemory {
  DATA_BLOB blob{};
  ~LocalMemory() {
    if (blob.pbData) {
      SecureZeroMemory(blob.pbData, blob.cbData);
      LocalFree(blob.pbData);
    }
  }
};

DATA_BLOB Blob(std::string_view bytes) {
  return DATA_BLOB{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

// The prefix goes in as the extra entropy, so a sealed value cannot be relabelled.
DATA_BLOB Entropy() { return Blob(kProtectedSecretPrefix); }

}  // namespace

std::string SecretKeyPath() {
  std::lock_guard<std::mutex> lock(PathMutex());
  const std::string& override = KeyPathOverride();
  return override.empty() ? platform::UserConfigFolder() + "\\orvela-vinto\\secret.key" : override;
}

void SetSecretKeyPathForTests(const std::string& path) {
  std::lock_guard<std::mutex> lock(PathMutex());
  KeyPathOverride() = path;
}

bool IsProtectedSecret(std::string_view stored) { return stored.rfind(kSealedFamily, 0) == 0; }

std::optional<std::string> ProtectSecret(std::string_view plain) {
  if (plain.empty()) return std::string();
  DATA_BLOB in = Blob(plain);
  DATA_BLOB entropy = Entropy();
  LocalMemory sealed;
  if (!CryptProtectData(&in, L"OrvelaVinto", &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &sealed.blob))
    return std::nullopt;
  return std::string(kProtectedSecretPrefix) +
         Base64Encode(std::string_view(reinterpret_cast<const char*>(sealed.blob.pbData), sealed.blob.cbData));
}

std::string UnprotectSecret(std::string_view stored) {
  if (!IsProtectedSecret(stored)) return std::string(stored);
  const std::string_view prefix = kProtectedSecretPrefix;
  if (stored.rfind(prefix, 0) != 0) return {};  // sealed by the Linux build: not ours to open
  std::optional<std::string> raw = Base64Decode(stored.substr(prefix.size()));
  if (!raw || raw->empty()) return {};
  DATA_BLOB in = Blob(*raw);
  DATA_BLOB entropy = Entropy();
  LocalMemory plain;
  if (!CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &plain.blob)) return {};
  return std::string(reinterpret_cast<const char*>(plain.blob.pbData), plain.blob.cbData);
}

}  // namespace orvela::suite
