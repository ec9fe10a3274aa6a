#include "base/Json.h"

#include <array>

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

// The bytes a string cannot hold as they are: those the library escapes, and every byte of a
// multi-byte UTF-8 sequence (which the library checks).
constexpr std::array<bool, 256> kNotPlain = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
  return table;
}();

// The library's escape for a byte below 0x20, a quote or a backslash. A receipt's HTML holds
// hundreds of quotes and line ends, so each escape is appended by its length.
void AppendEscape(std::string& out, char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  char escape[6] = {'\\', 0, 0, 0, 0, 0};
  size_t length = 2;
  switch (c) {
    case '"': escape[1] = '"'; break;
    case '\\': escape[1] = '\\'; break;
    case '\b': escape[1] = 'b'; break;
    case '\f': escape[1] = 'f'; break;
    case '\n': escape[1] = 'n'; break;
    case '\r': escape[1] = 'r'; break;
    case '\t': escape[1] = 't'; break;
    default:
      escape[1] = 'u';
      escape[2] = '0';
      escape[3] = '0';
      escape[4] = kHex[(c >> 4) & 0xF];
      escape[5] = kHex[c & 0xF];
      length = 6;
  }
  out.append(escape, length);
}

// A string as the library writes it. The library decodes UTF-8 byte by byte, which made writing a
// receipt's HTML a third of a receipt's cost; plain ASCII text (nearly all of it) is escaped here
// with the library's exact rules, a run of plain bytes at a time, and anything else is left to
// the library.
template <class Json>
void AppendString(std::string& out, const std::string& text) {
  const size_t begin = out.size();
  out.reserve(begin + text.size() + 2);
  out += '"';
  const char* data = text.data();
  const size_t size = text.size();
  size_t plain = 0;  // where the run of bytes written as they are begins
  for (size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(data[i]);
    if (!kNotPlain[byte]) continue;
    if (byte >= 0x80) {
      out.resize(begin);
      out += LibraryDump(Json(text));
      return;
    }
    out.append(data + plain, i - plain);
    AppendEscape(out, data[i]);
    plain = i + 1;
  }
  out.append(data + plain, size - plain);
  out += '"';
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
