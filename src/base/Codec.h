// Byte and text codecs shared by every layer: hexadecimal, standard Base64 (RFC 4648 with "="
// padding, no line breaks), SHA-256 and HMAC-SHA-256, random bytes, AES-256-GCM, and the escaping
// of text placed into markup, URLs and JSON. Byte strings travel as std::string. This file and the
// backup cipher are the only places that call OpenSSL.
#pragma once
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct Sha256Context;  // the platform's digest state, kept opaque here

namespace orvela {

std::string HexLower(std::string_view bytes);
// Digits 0-9, a-f, A-F in pairs; nullopt on an odd length or any other character.
std::optional<std::string> HexDecode(std::string_view text);

std::string Base64Encode(std::string_view bytes);
// The same text appended to out, so a large one lands where it is wanted without a copy.
void AppendBase64(std::string& out, std::string_view bytes);
// Characters outside the Base64 alphabet (line breaks, blanks, padding) are skipped; an empty text
// gives no bytes; nullopt when the alphabet characters cannot form whole bytes.
std::optional<std::string> Base64Decode(std::string_view text);

// The 32-byte SHA-256 digest, and the same as 64 lower-case hexadecimal digits.
std::string Sha256(std::string_view bytes);
std::string Sha256Hex(std::string_view bytes);
// The 32-byte HMAC-SHA-256 of the message under the key.
std::string HmacSha256(std::string_view key, std::string_view message);
// The same over the pieces one after another, without joining them first.
std::string HmacSha256(std::string_view key, std::initializer_list<std::string_view> pieces);
// PBKDF2 with HMAC-SHA-256 (OpenSSL): length raw bytes stretched from the secret and salt.
std::string Pbkdf2Sha256(std::string_view secret, std::string_view salt, int iterations, size_t length);

// Incremental SHA-256 for digests over several pieces without joining them first.
class Sha256Stream {
 public:
  Sha256Stream();
  Sha256Stream& Add(std::string_view bytes);
  std::string Finish();  // the 32-byte digest
  // Writes the 32-byte digest to out and starts the stream afresh: many short digests through one
  // stream (a keystream) cost no allocation each.
  void FinishInto(unsigned char* out);

 private:
  struct Free {
    void operator()(Sha256Context* context) const;
  };
  std::unique_ptr<Sha256Context, Free> context_;
};

// Incremental HMAC-SHA-256 (RFC 2104), for a MAC over a message too large to hold whole.
class HmacSha256Stream {
 public:
  explicit HmacSha256Stream(std::string_view key);
  ~HmacSha256Stream();
  HmacSha256Stream& Add(std::string_view bytes);
  std::string Finish();  // the 32-byte tag; the stream is spent

 private:
  Sha256Stream inner_;
  std::string outerPad_;  // the key folded with the outer pad, for the final digest
};

// count bytes from the system's secure random source; nullopt when it cannot give them.
std::optional<std::string> RandomBytes(size_t count);

// AES-256-GCM with a 12-byte nonce and a 16-byte tag: Seal gives ciphertext followed by the tag;
// Open gives the plain text, or nullopt when the key, nonce, associated data or tag do not match.
std::optional<std::string> AesGcmSeal(std::string_view key, std::string_view nonce, std::string_view aad,
                                      std::string_view plain);
std::optional<std::string> AesGcmOpen(std::string_view key, std::string_view nonce, std::string_view aad,
                                      std::string_view sealedWithTag);
// Equal texts, compared in time that does not depend on where they differ (for MACs and proofs).
bool ConstantTimeEquals(std::string_view a, std::string_view b);
// Overwrites the bytes of a secret before its memory is released.
void WipeBytes(std::string& bytes);

// & < > " as entities: every database or settings text placed into an HTML document.
std::string EscapeHtml(std::string_view text);
// & < > " ' as XML entities.
std::string XmlEscape(std::string_view text);
// Every byte except A-Z a-z 0-9 - . _ ~ as "%XX" with upper-case hex digits.
std::string UrlEncode(std::string_view text);
// The text escaped for use inside a JSON string (without the surrounding quotes).
std::string JsonEscape(std::string_view text);

}  // namespace orvela
