// Reading members of a request object: a member counts only when present with the expected JSON
// type; otherwise the route's default applies. Alternate keys are tried in the order given.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>

namespace orvela::api {

using Json = nlohmann::json;

std::string ReadText(const Json& request, std::initializer_list<const char*> keys, const std::string& fallback);
int32_t ReadInt(const Json& request, std::initializer_list<const char*> keys, int32_t fallback);
double ReadAmount(const Json& request, std::initializer_list<const char*> keys, double fallback);
bool ReadFlag(const Json& request, std::initializer_list<const char*> keys, bool fallback);

inline std::string ReadText(const Json& r, const char* key, const std::string& fallback) { return ReadText(r, {key}, fallback); }
inline int32_t ReadInt(const Json& r, const char* key, int32_t fallback) { return ReadInt(r, {key}, fallback); }
inline double ReadAmount(const Json& r, const char* key, double fallback) { return ReadAmount(r, {key}, fallback); }
inline bool ReadFlag(const Json& r, const char* key, bool fallback) { return ReadFlag(r, {key}, fallback); }

}  // namespace orvela::api
