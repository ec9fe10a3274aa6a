#include "base/Json.h"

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

std::string DumpJson(const nlohmann::ordered_json& document) {
  return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
std::string DumpJson(const nlohmann::json& document) {
  return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace orvela
