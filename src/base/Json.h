// Reading members of parsed JSON documents (request objects, settings files, outside services'
// replies): a member counts only when it is present with the expected type, otherwise the
// caller's fallback applies.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace orvela {

template <class Json>
const Json* FindMember(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

template <class Json>
std::string TextMember(const Json& object, std::string_view key, const std::string& fallback = {}) {
  const Json* member = FindMember(object, key);
  return member && member->is_string() ? member->template get<std::string>() : fallback;
}

template <class Json>
bool BoolMember(const Json& object, std::string_view key, bool fallback) {
  const Json* member = FindMember(object, key);
  return member && member->is_boolean() ? member->template get<bool>() : fallback;
}

template <class Json>
double NumberMember(const Json& object, std::string_view key, double fallback) {
  const Json* member = FindMember(object, key);
  return member && member->is_number() ? member->template get<double>() : fallback;
}

// True when no array or object in the JSON text is nested more than maxDepth deep. Counts
// brackets outside strings in one pass, without parsing, so a hostile document costs nothing.
bool JsonNestingWithin(std::string_view text, size_t maxDepth);

// The text parsed as a JSON object; an empty object when it is blank, does not parse, is not an
// object, or is nested more than 64 levels deep (such a document could overflow the stack later).
nlohmann::json ParseObject(std::string_view text);
nlohmann::ordered_json ParseOrderedObject(std::string_view text);

// The document as compact UTF-8 text; invalid UTF-8 in strings is replaced, never thrown on.
std::string DumpJson(const nlohmann::ordered_json& document);
std::string DumpJson(const nlohmann::json& document);

}  // namespace orvela
