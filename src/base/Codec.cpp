/*
 * Converts bytes to and from text (hexadecimal, Base64, HTML, XML, URL and JSON escapes) and
 * supplies the hashing, key derivation, authentication and encryption built on OpenSSL where the
 * platform is not Windows. The text functions keep no state, while the two stream classes collect
 * input over several Add calls until Finish. HmacSha256Stream is built from two SHA-256 streams
 * and so relies on the platform's Sha256, Sha256Stream and WipeBytes. Failures come in two kinds:
 * hashing and key derivation throw, while decoding, random bytes and AES-GCM return nullopt.
 */
#include "base/Codec.h"

// The Windows build has its own primitives from the system (windows/CngCrypto.cpp).
#ifndef _WIN32
// The one-call-per-block SHA-256 interface is deprecated in OpenSSL 3 but still shipped: through
// the digest interface, each of the backup keystream's many short digests cost about a third more.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/core_names.h>
#include <openssl/params.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#endif

#include <array>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace orvela {

namespace {
const char kHexDigits[] = "0123456789abcdef";
// constexpr and not just const, because Base64Pairs reads it at compile time.
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every 12 bits of input as their two Base64 characters: one lookup per pair, not per character.
using CharPair = std::array<char, 2>;
constexpr std::array<CharPair, 4096> Base64Pairs() {
  std::array<CharPair, 4096> pairs{};
  // v has 12 bits, so both halves are below 64. For v = 1238 they are 19 and 22, the pair "TW".
  for (size_t v = 0; v < pairs.size(); ++v) pairs[v] = {kBase64Alphabet[v >> 6], kBase64Alphabet[v & 63]};
  return pairs;
}
// Computed at compile time: 4096 pairs of two bytes, 8 KiB of constant data with no set-up at
// start.
constexpr std::array<CharPair, 4096> kBase64Pairs = Base64Pairs();

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

std::string HexLower(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0x0F];
  }
  return out;
}

std::optional<std::string> HexDecode(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    int hi = HexValue(text[i]);
    int lo = HexValue(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // The first digit is the high half: "4f" gives 4 * 16 + 15 = 79.
    out += static_cast<char>((hi << 4) | lo);
  }
  return out;
}

void AppendBase64(std::string& out, std::string_view bytes) {
  // Written into place at the final size: archives run to tens of megabytes.
  size_t start = out.size();
  // Adds to what out already holds. The resize may move the buffer, so bytes must not be a view
  // into out, and the write pointer is taken only afterwards. Four input bytes need (4 + 2) / 3 *
  // 4 = 8 characters.
  out.resize(start + (bytes.size() + 2) / 3 * 4);
  char* to = out.data() + start;
  auto at = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])); };
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3, to += 4) {
    // Three bytes make 24 bits, two table lookups of 12 each. "Man" is 0x4D616E: 0x4D6 gives "TW"
    // and 0x16E gives "Fu".
    uint32_t v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
    std::memcpy(to, kBase64Pairs[v >> 12].data(), 2);
    std::memcpy(to + 2, kBase64Pairs[v & 0xFFF].data(), 2);
  }
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    // The missing bytes count as zero. "Ma" becomes "TWE=" and "M" becomes "TQ==", so the last
    // character is "=" in both cases.
    uint32_t v = (at(i) << 16) | (rest == 2 ? at(i + 1) << 8 : 0);
    to[0] = kBase64Alphabet[(v >> 18) & 63];
    to[1] = kBase64Alphabet[(v >> 12) & 63];
    to[2] = rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
    to[3] = '=';
  }
}

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  AppendBase64(out, bytes);
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t acc = 0;
  int bits = 0;
  size_t symbols = 0;
  for (char c : text) {
    int v = Base64Value(c);
    // Skipped characters leave acc, bits and symbols untouched, so a line break inside a group of
    // four does not shift the bytes after it.
    if (v < 0) continue;
    ++symbols;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  // One symbol left over carries only six bits: no whole byte can come from it.
  if (symbols % 4 == 1) return std::nullopt;
  return out;
}

#ifndef _WIN32
std::string Sha256(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 is not available");
  return std::string(reinterpret_cast<char*>(digest), length);
}

#endif

std::string Sha256Hex(std::string_view bytes) { return HexLower(Sha256(bytes)); }

#ifndef _WIN32

std::string Pbkdf2Sha256(std::string_view secret, std::string_view salt, int iterations, size_t length) {
  // The output is exactly as long as asked for, and the derivation writes straight into it.
  std::string out(length, '\0');
  int ok = PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()),
                             reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                             iterations, EVP_sha256(), static_cast<int>(length), reinterpret_cast<unsigned char*>(out.data()));
  if (ok != 1) throw std::runtime_error("PBKDF2 failed.");
  return out;
}

namespace {
struct MacFree {
  void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
};
struct MacCtxFree {
  void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};
}  // namespace

// The pieces are fed in one after another, so the tag is that of their concatenation and a caller
// need not join them in memory first.
std::string HmacSha256(std::string_view key, std::initializer_list<std::string_view> pieces) {
  std::unique_ptr<EVP_MAC, MacFree> hmac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
  std::unique_ptr<EVP_MAC_CTX, MacCtxFree> ctx(hmac ? EVP_MAC_CTX_new(hmac.get()) : nullptr);
  char digestName[] = "SHA256";
  // A length of 0 tells OpenSSL to measure the name itself. The name is a local array because the
  // parameter takes a non-const pointer.
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0), OSSL_PARAM_construct_end()};
  bool ok = ctx && EVP_MAC_init(ctx.get(), reinterpret_cast<const unsigned char*>(key.data()), key.size(), params) == 1;
  // After one failure ok stays false: the remaining pieces are skipped and the check below throws.
  for (std::string_view piece : pieces)
    ok = ok && EVP_MAC_update(ctx.get(), reinterpret_cast<const unsigned char*>(piece.data()), piece.size()) == 1;
  unsigned char tag[EVP_MAX_MD_SIZE];
  size_t length = 0;
  if (!ok || EVP_MAC_final(ctx.get(), tag, &length, sizeof tag) != 1)
    throw std::runtime_error("HMAC-SHA-256 is not available");
  return std::string(reinterpret_cast<char*>(tag), length);
}

std::string HmacSha256(std::string_view key, std::string_view message) {
  // Named as a list: a braced {message} alone could also read as a string_view.
  return HmacSha256(key, std::initializer_list<std::string_view>{message});
}

}  // namespace orvela

// Holds the OpenSSL hash state for Sha256Stream, which owns it through a pointer with the Free
// deleter.
struct Sha256Context {
  SHA256_CTX state;
};

namespace orvela {

void Sha256Stream::Free::operator()(Sha256Context* context) const {
  OPENSSL_cleanse(context, sizeof *context);  // it held what a key was made from
  delete context;
}

// The pointer is released from make_unique because context_ has its own deleter. It is owned
// before SHA256_Init runs, so a throw below still wipes and frees it.
Sha256Stream::Sha256Stream() : context_(std::make_unique<Sha256Context>().release()) {
  if (SHA256_Init(&context_->state) != 1) throw std::runtime_error("SHA-256 is not available");
}

Sha256Stream& Sha256Stream::Add(std::string_view bytes) {
  SHA256_Update(&context_->state, bytes.data(), bytes.size());
  return *this;
}

std::string Sha256Stream::Finish() {
  std::string digest(32, '\0');
  FinishInto(reinterpret_cast<unsigned char*>(digest.data()));
  return digest;
}

void Sha256Stream::FinishInto(unsigned char* out) {
  // Writes 32 bytes, for which the caller must have room. The state is then initialised again, so
  // the same stream can hash a new message from the start.
  if (SHA256_Final(out, &context_->state) != 1 || SHA256_Init(&context_->state) != 1)
    throw std::runtime_error("SHA-256 is not available");
}

std::optional<std::string> RandomBytes(size_t count) {
  std::string out(count, '\0');
  // A failed generator gives nullopt, so the zero-filled buffer is never passed off as random. A
  // count of 0 gives an empty string without asking the generator.
  if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1)
    return std::nullopt;
  return out;
}

namespace {
constexpr size_t kGcmKeyBytes = 32;
// Twelve bytes is the GCM default in OpenSSL, so neither direction has to set a nonce length.
constexpr size_t kGcmNonceBytes = 12;
constexpr size_t kGcmTagBytes = 16;

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
}  // namespace

std::optional<std::string> AesGcmSeal(std::string_view key, std::string_view nonce, std::string_view aad,
                                      std::string_view plain) {
  // Only the sizes can be checked here. The caller must use a fresh nonce for each message under
  // the same key, as GCM requires.
  if (key.size() != kGcmKeyBytes || nonce.size() != kGcmNonceBytes) return std::nullopt;
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  // The result is the ciphertext followed by its tag: 100 plain bytes give 116.
  std::string sealed(plain.size() + kGcmTagBytes, '\0');
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  int len = 0;
  int tail = 0;
  // The order matters: the additional data goes in first, with no output buffer, so it is
  // authenticated but not encrypted. The second update overwrites len with the ciphertext length,
  // and the tag can be fetched only after the final step.
  bool ok = EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), Bytes(nonce)) == 1 &&
            EVP_EncryptUpdate(ctx.get(), nullptr, &len, Bytes(aad), static_cast<int>(aad.size())) == 1 &&
            EVP_EncryptUpdate(ctx.get(), out, &len, Bytes(plain), static_cast<int>(plain.size())) == 1 &&
            EVP_EncryptFinal_ex(ctx.get(), out + len, &tail) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kGcmTagBytes), out + len + tail) == 1;
  if (!ok) return std::nullopt;
  return sealed;
}

std::optional<std::string> AesGcmOpen(std::string_view key, std::string_view nonce, std::string_view aad,
                                      std::string_view sealedWithTag) {
  // Sixteen bytes are the least that can be opened: a tag alone, which stands for an empty
  // plaintext.
  if (key.size() != kGcmKeyBytes || nonce.size() != kGcmNonceBytes || sealedWithTag.size() < kGcmTagBytes)
    return std::nullopt;
  std::string tag(sealedWithTag.substr(sealedWithTag.size() - kGcmTagBytes));
  std::string_view sealed = sealedWithTag.substr(0, sealedWithTag.size() - kGcmTagBytes);
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  std::string plain(sealed.size() + 1, '\0');
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  int len = 0;
  int tail = 0;
  // The tag is checked in the final step, so it has to be set before that. What the updates have
  // written to plain until then is not yet authenticated.
  bool ok = EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), Bytes(nonce)) == 1 &&
            EVP_DecryptUpdate(ctx.get(), nullptr, &len, Bytes(aad), static_cast<int>(aad.size())) == 1 &&
            EVP_DecryptUpdate(ctx.get(), out, &len, Bytes(sealed), static_cast<int>(sealed.size())) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kGcmTagBytes), tag.data()) == 1 &&
            EVP_DecryptFinal_ex(ctx.get(), out + len, &tail) == 1;
  if (!ok) {
    // The buffer may hold decrypted but unauthenticated bytes, so they are erased and not merely
    // freed. The caller sees the same nullopt for a wrong key, changed data or a wrong size.
    WipeBytes(plain);
    return std::nullopt;
  }
  plain.resize(static_cast<size_t>(len + tail));
  return plain;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
  // A difference in length returns at once; with equal lengths the time taken does not tell where
  // the first difference lies.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

void WipeBytes(std::string& bytes) {
  // OPENSSL_cleanse is used because a plain memset before a release may be optimised away. The
  // string keeps its length and holds zeros afterwards.
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}
#endif

namespace {
std::string EscapeMarkup(std::string_view text, bool apostrophe) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input, so the "&" of an entity just written is not escaped again: "<"
  // becomes "&lt;", not "&amp;lt;".
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'':
        out += apostrophe ? "&apos;" : "'";
        break;
      default: out += c;
    }
  }
  return out;
}
}  // namespace

// Apostrophes stay as they are here, so the result suits text and double-quoted attributes.
// XmlEscape replaces them too.
std::string EscapeHtml(std::string_view text) { return EscapeMarkup(text, false); }
std::string XmlEscape(std::string_view text) { return EscapeMarkup(text, true); }

std::string UrlEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // Works byte by byte, so each byte of a UTF-8 character gets its own escape: "é" becomes
  // "%C3%A9". A blank becomes "%20", not "+".
  for (unsigned char c : text) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string JsonEscape(std::string_view text) {
  // The library's own serialiser does the escaping and leaves valid non-ASCII text as it is.
  // Invalid UTF-8 is replaced with U+FFFD; the default handler would throw.
  std::string quoted = nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // Drops the surrounding quotes, so the caller supplies its own. Empty text serialises to two
  // quotes and gives an empty string.
  return quoted.substr(1, quoted.size() - 2);
}

namespace {
constexpr size_t kSha256BlockBytes = 64;

// The key as HMAC uses it: hashed when longer than a block, padded with zeros to a block, and
// folded with the pad byte.
std::string PaddedKey(std::string_view key, char pad) {
  // A key of exactly 64 bytes is used unchanged; one of 65 becomes its 32-byte digest and 32
  // zeros.
  std::string block = key.size() > kSha256BlockBytes ? Sha256(key) : std::string(key);
  block.resize(kSha256BlockBytes, '\0');
  for (char& c : block) c = static_cast<char>(c ^ pad);
  return block;
}
}  // namespace

// The inner hash starts with the key folded with 0x36, before any message byte. The outer form is
// kept for Finish, so the key itself need not be stored.
HmacSha256Stream::HmacSha256Stream(std::string_view key) : outerPad_(PaddedKey(key, 0x5c)) {
  std::string innerPad = PaddedKey(key, 0x36);
  inner_.Add(innerPad);
  WipeBytes(innerPad);
}

// Folding this pad with 0x5c again would give the key block back, so it is erased like a key.
HmacSha256Stream::~HmacSha256Stream() { WipeBytes(outerPad_); }

HmacSha256Stream& HmacSha256Stream::Add(std::string_view bytes) {
  inner_.Add(bytes);
  return *this;
}

std::string HmacSha256Stream::Finish() {
  // This restarts inner_ without the key pad, so one stream object serves for one message and one
  // tag.
  std::string innerDigest = inner_.Finish();
  Sha256Stream outer;
  // The outer hash covers the pad and the 32-byte inner digest, not the message, so its cost does
  // not grow with the input.
  return outer.Add(outerPad_).Add(innerDigest).Finish();
}

}  // namespace orvela
