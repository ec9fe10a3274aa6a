// The Windows build's hashing, key stretching, random bytes and AES-256-GCM: the system's own
// Cryptography API: Next Generation (bcrypt), behind the same functions the OpenSSL build has, with
// byte-identical results.
#include <windows.h>
#include <bcrypt.h>

#include <stdexcept>

#include "base/Codec.h"

// Codec.h's opaque digest context; here it owns a CNG hash.
struct Sha256Context {
  BCRYPT_HASH_HANDLE hash = nullptr;
  // Runs on every way out, exceptions included; the handle is still null when creating the hash
  // failed.
  ~Sha256Context() {
    if (hash) BCryptDestroyHash(hash);
  }
};

namespace orvela {

namespace {

constexpr size_t kDigestBytes = 32;
constexpr size_t kGcmKeyBytes = 32;
constexpr size_t kGcmNonceBytes = 12;
constexpr size_t kGcmTagBytes = 16;

// NTSTATUS errors have the top bit set and are negative; success and informational codes are zero
// or above.
bool Succeeded(NTSTATUS status) { return status >= 0; }

// A provider opened once for the life of the process (opening one is costly; they are thread-safe).
BCRYPT_ALG_HANDLE OpenProvider(const wchar_t* algorithm, ULONG flags) {
  BCRYPT_ALG_HANDLE provider = nullptr;
  // Throwing leaves the caller's static uninitialised, so the next call tries again instead of
  // keeping a null handle.
  if (!Succeeded(BCryptOpenAlgorithmProvider(&provider, algorithm, nullptr, flags)))
    throw std::runtime_error("The system's cryptography provider is not available");
  return provider;
}

BCRYPT_ALG_HANDLE Sha256Provider() {
  static BCRYPT_ALG_HANDLE provider = OpenProvider(BCRYPT_SHA256_ALGORITHM, 0);
  return provider;
}

// Keyed hashing is chosen when the provider is opened, not per hash, so HMAC needs a handle apart
// from the plain SHA-256 one. PBKDF2 uses this one too.
BCRYPT_ALG_HANDLE HmacProvider() {
  static BCRYPT_ALG_HANDLE provider = OpenProvider(BCRYPT_SHA256_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG);
  return provider;
}

BCRYPT_ALG_HANDLE AesGcmProvider() {
  static BCRYPT_ALG_HANDLE provider = [] {
    // The chaining mode is set before the static is initialised, so no thread can create a key
    // from this provider while it is still in its default mode. Keys take the mode over from the
    // provider.
    BCRYPT_ALG_HANDLE aes = OpenProvider(BCRYPT_AES_ALGORITHM, 0);
    if (!Succeeded(BCryptSetProperty(aes, BCRYPT_CHAINING_MODE, (PUCHAR)BCRYPT_CHAIN_MODE_GCM,
                                     sizeof(BCRYPT_CHAIN_MODE_GCM), 0)))
      throw std::runtime_error("AES-GCM is not available");
    return aes;
  }();
  return provider;
}

// CNG declares even its input pointers as non-const, hence the cast. The same helper passes output
// buffers, which must therefore be non-const strings already sized for the result.
PUCHAR Bytes(std::string_view s) { return reinterpret_cast<PUCHAR>(const_cast<char*>(s.data())); }
ULONG Size(std::string_view s) { return static_cast<ULONG>(s.size()); }

// A hash (keyed when key is given) over one piece.
std::string Digest(BCRYPT_ALG_HANDLE provider, std::string_view key, std::string_view bytes, const char* what) {
  Sha256Context context;
  std::string digest(kDigestBytes, '\0');
  // The chain stops at the first failure, so no later call works on a hash that was not created.
  // One error covers all three steps.
  bool ok = Succeeded(BCryptCreateHash(provider, &context.hash, nullptr, 0, key.empty() ? nullptr : Bytes(key), Size(key), 0)) &&
            Succeeded(BCryptHashData(context.hash, Bytes(bytes), Size(bytes), 0)) &&
            Succeeded(BCryptFinishHash(context.hash, Bytes(digest), Size(digest), 0));
  if (!ok) throw std::runtime_error(std::string(what) + " is not available");
  return digest;
}

// Lets a unique_ptr own the CNG key, so each early return in sealing and opening releases it.
struct KeyDeleter {
  void operator()(void* key) const { BCryptDestroyKey(key); }
};
using Key = std::unique_ptr<void, KeyDeleter>;

Key GcmKey(std::string_view key) {
  BCRYPT_KEY_HANDLE handle = nullptr;
  // A failure comes back as an empty pointer, which sealing and opening turn into an empty result
  // instead of an exception.
  if (!Succeeded(BCryptGenerateSymmetricKey(AesGcmProvider(), &handle, nullptr, 0, Bytes(key), Size(key), 0))) return nullptr;
  return Key(handle);
}

// The returned structure only points at nonce, aad and tag: all three must stay alive and unmoved
// until the cipher call is over. Sealing has CNG write the tag through it, opening has CNG read
// the expected tag from it, which is why tag is a non-const string.
BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO GcmInfo(std::string_view nonce, std::string_view aad, std::string& tag) {
  BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info;
  // The macro clears the structure and sets its size and version, so it has to run before the
  // fields are filled.
  BCRYPT_INIT_AUTH_MODE_INFO(info);
  info.pbNonce = Bytes(nonce);
  info.cbNonce = Size(nonce);
  info.pbAuthData = aad.empty() ? nullptr : Bytes(aad);
  info.cbAuthData = Size(aad);
  info.pbTag = Bytes(tag);
  info.cbTag = Size(tag);
  return info;
}

}  // namespace

std::string Sha256(std::string_view bytes) { return Digest(Sha256Provider(), {}, bytes, "SHA-256"); }

std::string HmacSha256(std::string_view key, std::string_view message) {
  // An empty key is still a key: CNG wants a pointer, so give it one byte of room and no length.
  static const char kNoKey = 0;
  return Digest(HmacProvider(), key.empty() ? std::string_view(&kNoKey, 0) : key, message, "HMAC-SHA-256");
}

// Feeds the pieces one after another into a single hash, giving the HMAC of their concatenation
// without building it. Piece borders leave no trace: {"ab", "c"} and {"a", "bc"} give the same
// digest, so a caller that needs them told apart must put separators or lengths in the pieces.
std::string HmacSha256(std::string_view key, std::initializer_list<std::string_view> pieces) {
  static const char kNoKey = 0;
  std::string_view usedKey = key.empty() ? std::string_view(&kNoKey, 0) : key;
  Sha256Context context;
  std::string digest(kDigestBytes, '\0');
  bool ok = Succeeded(BCryptCreateHash(HmacProvider(), &context.hash, nullptr, 0, Bytes(usedKey), Size(usedKey), 0));
  for (std::string_view piece : pieces) ok = ok && Succeeded(BCryptHashData(context.hash, Bytes(piece), Size(piece), 0));
  if (!ok || !Succeeded(BCryptFinishHash(context.hash, Bytes(digest), Size(digest), 0)))
    throw std::runtime_error("HMAC-SHA-256 is not available");
  return digest;
}

std::string Pbkdf2Sha256(std::string_view secret, std::string_view salt, int iterations, size_t length) {
  std::string out(length, '\0');
  // The size of out tells CNG how many bytes to derive. The HMAC provider serves as the
  // pseudo-random function that PBKDF2 repeats.
  if (!Succeeded(BCryptDeriveKeyPBKDF2(HmacProvider(), Bytes(secret), Size(secret), Bytes(salt), Size(salt),
                                       static_cast<ULONGLONG>(iterations), Bytes(out), Size(out), 0)))
    throw std::runtime_error("PBKDF2 failed.");
  return out;
}

// Defined here because delete needs the complete Sha256Context in order to run the destructor that
// releases the CNG hash.
void Sha256Stream::Free::operator()(Sha256Context* context) const { delete context; }

Sha256Stream::Sha256Stream() : context_(new Sha256Context) {
  if (!Succeeded(BCryptCreateHash(Sha256Provider(), &context_->hash, nullptr, 0, nullptr, 0, 0)))
    throw std::runtime_error("SHA-256 is not available");
}

Sha256Stream& Sha256Stream::Add(std::string_view bytes) {
  BCryptHashData(context_->hash, Bytes(bytes), Size(bytes), 0);
  return *this;
}

std::string Sha256Stream::Finish() {
  std::string digest(kDigestBytes, '\0');
  FinishInto(reinterpret_cast<unsigned char*>(digest.data()));
  return digest;
}

// A finished CNG hash cannot take more data, so the stream gets a new one.
void Sha256Stream::FinishInto(unsigned char* out) {
  // The replacement is created before the old hash is destroyed. If either call fails, context_
  // still owns the old handle and its destructor releases it once. The caller's buffer must have
  // room for 32 bytes.
  BCRYPT_HASH_HANDLE next = nullptr;
  if (!Succeeded(BCryptFinishHash(context_->hash, out, kDigestBytes, 0)) ||
      !Succeeded(BCryptCreateHash(Sha256Provider(), &next, nullptr, 0, nullptr, 0, 0)))
    throw std::runtime_error("SHA-256 is not available");
  BCryptDestroyHash(context_->hash);
  context_->hash = next;
}

std::optional<std::string> RandomBytes(size_t count) {
  std::string out(count, '\0');
  // The null provider goes with the system-preferred flag. A failure gives no value, so the
  // zero-filled buffer cannot be taken for random bytes.
  if (count > 0 && !Succeeded(BCryptGenRandom(nullptr, Bytes(out), Size(out), BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
    return std::nullopt;
  return out;
}

// The caller supplies the nonce and must not repeat it under the same key, since GCM then loses
// both its secrecy and its tag protection. The nonce is not part of the result, so it has to be
// kept for opening.
std::optional<std::string> AesGcmSeal(std::string_view key, std::string_view nonce, std::string_view aad,
                                      std::string_view plain) {
  if (key.size() != kGcmKeyBytes || nonce.size() != kGcmNonceBytes) return std::nullopt;
  Key handle = GcmKey(key);
  if (!handle) return std::nullopt;
  std::string tag(kGcmTagBytes, '\0');
  BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info = GcmInfo(nonce, aad, tag);
  std::string sealed(plain.size(), '\0');
  ULONG written = 0;
  if (!Succeeded(BCryptEncrypt(handle.get(), plain.empty() ? nullptr : Bytes(plain), Size(plain), &info, nullptr, 0,
                               sealed.empty() ? nullptr : Bytes(sealed), Size(sealed), &written, 0)))
    return std::nullopt;
  // GCM does not pad: 5 bytes of plain text give 5 sealed bytes and a 16-byte tag, 21 in all.
  // AesGcmOpen relies on the tag being last.
  return sealed + tag;
}

std::optional<std::string> AesGcmOpen(std::string_view key, std::string_view nonce, std::string_view aad,
                                      std::string_view sealedWithTag) {
  // The minimum size also keeps the two subtractions below from wrapping; exactly 16 bytes means a
  // tag over empty text.
  if (key.size() != kGcmKeyBytes || nonce.size() != kGcmNonceBytes || sealedWithTag.size() < kGcmTagBytes)
    return std::nullopt;
  Key handle = GcmKey(key);
  if (!handle) return std::nullopt;
  std::string tag(sealedWithTag.substr(sealedWithTag.size() - kGcmTagBytes));
  std::string_view sealed = sealedWithTag.substr(0, sealedWithTag.size() - kGcmTagBytes);
  BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info = GcmInfo(nonce, aad, tag);
  std::string plain(sealed.size(), '\0');
  ULONG written = 0;
  if (!Succeeded(BCryptDecrypt(handle.get(), sealed.empty() ? nullptr : Bytes(sealed), Size(sealed), &info, nullptr, 0,
                               plain.empty() ? nullptr : Bytes(plain), Size(plain), &written, 0))) {
    // Decryption may have written text before the tag was rejected, so the buffer is cleared
    // before it is released.
    WipeBytes(plain);
    return std::nullopt;
  }
  // The tag is checked again here: Wine's implementation of this API returns the plaintext without
  // checking it, and a tampered secret must never read as a good one.
  std::optional<std::string> resealed = AesGcmSeal(key, nonce, aad, plain);
  if (!resealed || !ConstantTimeEquals(std::string_view(*resealed).substr(resealed->size() - kGcmTagBytes), tag)) {
    WipeBytes(plain);
    return std::nullopt;
  }
  return plain;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Differences are gathered over the full length instead of stopping at the first, so the time
  // taken does not tell where the texts part. volatile keeps the compiler from adding a shortcut.
  // Unequal lengths do return early.
  volatile unsigned char differ = 0;
  for (size_t i = 0; i < a.size(); ++i) differ = differ | static_cast<unsigned char>(a[i] ^ b[i]);
  return differ == 0;
}

void WipeBytes(std::string& bytes) {
  // A plain memset on a buffer about to be freed may be optimised away; this call may not. The
  // string keeps its length and holds zeros.
  if (!bytes.empty()) SecureZeroMemory(bytes.data(), bytes.size());
}

}  // namespace orvela
