// Reading members of a request object: a member counts only when present with the expected JSON
// type; otherwise the route's default applies. Alternate keys are tried in the order given.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>

#include "base/Reply.h"

namespace orvela::api {

using Json = nlohmann::json;

std::string ReadText(const Json& request, std::initializer_list<const char*> keys, const std::string& fallback);
int32_t ReadInt(const Json& request, std::initializer_list<const char*> keys, int32_t fallback);
bool ReadFlag(const Json& request, std::initializer_list<const char*> keys, bool fallback);

// A money member: a JSON number, or text read strictly (ParseAmountText: "1,500.00" yes, "1,5"
// no). Missing or null gives the fallback. Text that is not an amount, or any other type, is
// refused naming the field (what, for example "The tithe amount"), never read as 0.
[[nodiscard]] Result ReadMoney(const Json& request, std::initializer_list<const char*> keys, double fallback,
                               const std::string& what, double& amount);

inline std::string ReadText(const Json& r, const char* key, const std::string& fallback) { return ReadText(r, {key}, fallback); }
inline int32_t ReadInt(const Json& r, const char* key, int32_t fallback) { return ReadInt(r, {key}, fallback); }
inline bool ReadFlag(const Json& r, const char* key, bool fallback) { return ReadFlag(r, {key}, fallback); }

}  // namespace orvela::api
