#include "base/Json.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/Text.h"

namespace orvela {

namespace {

constexpr size_t kParseNestingLimit = 64;

template <class Json>
Json ParseObjectAs(std::string_view text) {
  std::string trimmed = Trim(text);
  if (trimmed.empty() || !JsonNestingWithin(trimmed, kParseNestingLimit)) return Json::object();
  Json parsed = Json::parse(trimmed, nullptr, false);
  return !parsed.is_discarded() && parsed.is_object() ? parsed : Json::object();
}
}  // namespace

bool JsonNestingWithin(std::string_view text, size_t maxDepth) {
  size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

nlohmann::json ParseObject(std::string_view text) { return ParseObjectAs<nlohmann::json>(text); }
nlohmann::ordered_json ParseOrderedObject(std::string_view text) { return ParseObjectAs<nlohmann::ordered_json>(text); }

namespace {

template <class Json>
std::string LibraryDump(const Json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The bytes each byte adds when the library escapes it: 1 for a quote, a backslash and the
// control bytes with a short escape ("\n"), 5 for the other control bytes ("\u001f"), none for
// the rest. Bytes of multi-byte UTF-8 sequences are left to the library, which checks them.
constexpr std::array<uint8_t, 256> kEscapeExtra = [] {
  std::array<uint8_t, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = 5;
  for (char c : {'"', '\\', '\b', '\f', '\n', '\r', '\t'}) table[static_cast<unsigned char>(c)] = 1;
  return table;
}();

// Writes the library's escape for a byte below 0x20, a quote or a backslash at at; returns its end.
char* WriteEscape(char* at, char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  *at++ = '\\';
  switch (c) {
    case '"': *at++ = '"'; break;
    case '\\': *at++ = '\\'; break;
    case '\b': *at++ = 'b'; break;
    case '\f': *at++ = 'f'; break;
    case '\n': *at++ = 'n'; break;
    case '\r': *at++ = 'r'; break;
    case '\t': *at++ = 't'; break;
    default:
      *at++ = 'u';
      *at++ = '0';
      *at++ = '0';
      *at++ = kHex[(c >> 4) & 0xF];
      *at++ = kHex[c & 0xF];
  }
  return at;
}

#if defined(__SSE2__)
// Sixteen bytes are checked at once (every x86-64 processor has SSE2): text is nearly all plain
// bytes. Elsewhere a byte at a time.
constexpr size_t kBlockBytes = 16;

// One bit a byte of the sixteen at at: those above ASCII, and the ASCII ones that need an escape
// (below 0x20, a quote or a backslash).
struct BlockBits {
  uint32_t high = 0;
  uint32_t escaped = 0;
};

BlockBits ScanBlock(const char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  // A signed compare: the bytes above ASCII are below 0x20 too, and taken out again.
  const __m128i control = _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20));
  const __m128i quote = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'));
  const __m128i backslash = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'));
  BlockBits bits;
  bits.high = static_cast<uint32_t>(_mm_movemask_epi8(bytes));
  bits.escaped = static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(control, _mm_or_si128(quote, backslash)))) &
                 ~bits.high;
  return bits;
}
#endif

// The bytes text gains when escaped; nullopt when it holds a byte above ASCII.
std::optional<size_t> EscapedExtra(std::string_view text) {
  size_t extra = 0;
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + kBlockBytes <= text.size(); i += kBlockBytes) {
    BlockBits bits = ScanBlock(text.data() + i);
    if (bits.high != 0) return std::nullopt;
    for (uint32_t found = bits.escaped; found != 0; found &= found - 1)
      extra += kEscapeExtra[static_cast<unsigned char>(text[i + std::countr_zero(found)])];
  }
#endif
  for (; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) return std::nullopt;
    extra += kEscapeExtra[byte];
  }
  return extra;
}

// Writes ASCII text with its escapes at at, which has room for them; returns the end. A block is
// copied whole and the write moves on to its first escape: the room left always holds the block.
char* WriteEscaped(char* at, std::string_view text) {
  size_t i = 0;
#if defined(__SSE2__)
  while (i + kBlockBytes <= text.size()) {
    uint32_t found = ScanBlock(text.data() + i).escaped;
    std::memcpy(at, text.data() + i, kBlockBytes);
    if (found == 0) {
      at += kBlockBytes;
      i += kBlockBytes;
      continue;
    }
    auto plain = static_cast<size_t>(std::countr_zero(found));
    at = WriteEscape(at + plain, text[i + plain]);
    i += plain + 1;
  }
#endif
  for (; i < text.size(); ++i) {
    if (kEscapeExtra[static_cast<unsigned char>(text[i])] == 0) *at++ = text[i];
    else at = WriteEscape(at, text[i]);
  }
  return at;
}

// A string as the library writes it. The library decodes UTF-8 byte by byte, which made writing a
// receipt's HTML a third of a receipt's cost; plain ASCII text (nearly all of it) is escaped here
// with the library's exact rules, and anything else is left to the library. A receipt's HTML
// holds an escape every dozen bytes or so, so the escaped length is counted first and the text
// written into place, rather than appended a short run at a time.
template <class Json>
void AppendString(std::string& out, const std::string& text) {
  std::optional<size_t> extra = EscapedExtra(text);
  if (!extra) {
    out += LibraryDump(Json(text));
    return;
  }
  const size_t begin = out.size();
  out.resize(begin + text.size() + *extra + 2);
  char* at = out.data() + begin;
  *at++ = '"';
  at = *extra == 0 ? std::copy(text.begin(), text.end(), at) : WriteEscaped(at, text);
  *at = '"';
}

template <class Json>
void AppendJson(std::string& out, const Json& value) {
  if (value.is_object()) {
    out += '{';
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (it != value.begin()) out += ',';
      AppendString<Json>(out, it.key());
      out += ':';
      AppendJson(out, it.value());
    }
    out += '}';
  } else if (value.is_array()) {
    out += '[';
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (it != value.begin()) out += ',';
      AppendJson(out, *it);
    }
    out += ']';
  } else if (value.is_string()) {
    AppendString<Json>(out, value.template get_ref<const std::string&>());
  } else {
    out += LibraryDump(value);
  }
}

template <class Json>
std::string Dump(const Json& document) {
  std::string out;
  AppendJson(out, document);
  return out;
}

}  // namespace

std::string DumpJson(const nlohmann::ordered_json& document) { return Dump(document); }
std::string DumpJson(const nlohmann::json& document) { return Dump(document); }

}  // namespace orvela
