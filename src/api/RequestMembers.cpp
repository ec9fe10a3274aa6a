/*
 * Reads typed values out of a JSON request by trying the given keys in order. Text, integers and
 * flags skip a member of the wrong type and end at the fallback, whereas money refuses a value it
 * cannot read, so that a mistyped amount is not taken for a missing one.
 */
#include "api/RequestMembers.h"

#include <cmath>
#include <limits>
#include <optional>

#include "base/MoneyText.h"
#include "base/Text.h"

namespace orvela::api {

namespace {
// The pointer leads into the request and lasts only as long as it does. A member holding JSON null
// is still found, so callers test the type.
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
    // An unsigned 18446744073709551615 would turn into -1 as a long long, so it is capped first
    // and ends as 2147483647.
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
    // Infinity or NaN gives the fallback at once, without trying later keys.
    if (!std::isfinite(d)) return fallback;
    // Drops the fraction towards zero, so -12.9 becomes -12. The range tests must precede the
    // cast, which is undefined for a double outside int32_t.
    d = std::trunc(d);
    if (d > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (d < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(d);
  }
  return fallback;
}

Result ReadMoney(const Json& request, std::initializer_list<const char*> keys, double fallback,
                 const std::string& what, double& amount) {
  // Set first, so the caller's amount is defined even after a refusal.
  amount = fallback;
  for (const char* key : keys) {
    const Json* v = Find(request, key);
    if (!v || v->is_null()) continue;
    if (v->is_number()) {
      amount = v->get<double>();
      return Result::Ok();
    }
    std::optional<double> parsed = v->is_string() ? ParseAmountText(v->get<std::string>()) : std::nullopt;
    if (!parsed)
      return Result::Refused(200, what + " \"" + Utf8Prefix(v->is_string() ? v->get<std::string>() : v->dump(), 40) +
                                      "\" is not an amount: use digits with at most two decimals, for example 1500 "
                                      "or 1,500.00.");
    amount = *parsed;
    return Result::Ok();
  }
  return Result::Ok();
}

// Only true and false count; 1 or "true" is skipped.
bool ReadFlag(const Json& request, std::initializer_list<const char*> keys, bool fallback) {
  for (const char* key : keys)
    if (const Json* v = Find(request, key); v && v->is_boolean()) return v->get<bool>();
  return fallback;
}

}  // namespace orvela::api
