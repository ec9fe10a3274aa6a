#include "api/RequestMembers.h"

#include <cmath>
#include <limits>

namespace orvela::api {

namespace {
const Json* Find(const Json& request, const char* key) {
  if (!request.is_object()) return nullptr;
  auto it = request.find(key);
  return it == request.end() ? nullptr : &*it;
}
}  // namespace

std::string ReadText(const Json& request, std::initializer_list<const char*> keys, const std::string& fallback) {
  for (const char* key : keys)
    if (const Json* v = Find(request, key); v && v->is_string()) return v->get<std::string>();
  return fallback;
}

int32_t ReadInt(const Json& request, std::initializer_list<const char*> keys, int32_t fallback) {
  for (const char* key : keys) {
    const Json* v = Find(request, key);
    if (!v || !v->is_number()) continue;
    if (v->is_number_integer()) {
      // Out-of-range integers clamp rather than wrap, so a huge id never aliases a real one.
      long long n = v->is_number_unsigned() ? static_cast<long long>(std::min<unsigned long long>(
                                                  v->get<unsigned long long>(), std::numeric_limits<long long>::max()))
                                            : v->get<long long>();
      if (n > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
      if (n < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
      return static_cast<int32_t>(n);
    }
    double d = v->get<double>();
    if (!std::isfinite(d)) return fallback;
    d = std::trunc(d);
    if (d > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (d < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(d);
  }
  return fallback;
}

double ReadAmount(const Json& request, std::initializer_list<const char*> keys, double fallback) {
  for (const char* key : keys)
    if (const Json* v = Find(request, key); v && v->is_number()) return v->get<double>();
  return fallback;
}

bool ReadFlag(const Json& request, std::initializer_list<const char*> keys, bool fallback) {
  for (const char* key : keys)
    if (const Json* v = Find(request, key); v && v->is_boolean()) return v->get<bool>();
  return fallback;
}

}  // namespace orvela::api
