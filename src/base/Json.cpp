#include "base/Json.h"

#include "base/Text.h"

namespace orvela {

namespace {
template <class Json>
Json ParseObjectAs(std::string_view text) {
  std::string trimmed = Trim(text);
  if (trimmed.empty()) return Json::object();
  Json parsed = Json::parse(trimmed, nullptr, false);
  return !parsed.is_discarded() && parsed.is_object() ? parsed : Json::object();
}
}  // namespace

nlohmann::json ParseObject(std::string_view text) { return ParseObjectAs<nlohmann::json>(text); }
nlohmann::ordered_json ParseOrderedObject(std::string_view text) { return ParseObjectAs<nlohmann::ordered_json>(text); }

std::string DumpJson(const nlohmann::ordered_json& document) {
  return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
std::string DumpJson(const nlohmann::json& document) {
  return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace orvela
