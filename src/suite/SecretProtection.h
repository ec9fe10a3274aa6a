// Secrets at rest (provider keys, passwords in the suite's settings files). A secret is sealed
// with AES-256-GCM under a random key that belongs to this user on this machine and lives in the
// user's config folder ($XDG_CONFIG_HOME or ~/.config, then "orvela-vinto/secret.key", mode 0600),
// so a settings file copied to another computer or user does not carry usable secrets.
//
// The stored text is "zndsec:v1:" followed by Base64 of nonce, ciphertext and tag; the prefix tells
// it from a plain value. A plain value (a file written before protection) reads back unchanged and
// is sealed at the next save; a sealed value that cannot be opened here reads as empty.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace orvela::suite {

extern const char* const kProtectedSecretPrefix;  // "zndsec:v1:"

// The sealed form of plain; "" for "". nullopt when no key could be read or created (the caller
// must then not write the secret at all, never in clear).
[[nodiscard]] std::optional<std::string> ProtectSecret(std::string_view plain);

// The plain secret: a sealed value opened with this user's key, a plain value unchanged, and ""
// for a sealed value that cannot be opened (another user or machine, damaged text, no key).
std::string UnprotectSecret(std::string_view stored);

// True when the text carries the sealed-value prefix.
bool IsProtectedSecret(std::string_view stored);

// Where the key is kept. Tests point it at a temporary file; "" restores the default location.
std::string SecretKeyPath();
void SetSecretKeyPathForTests(const std::string& path);

}  // namespace orvela::suite
