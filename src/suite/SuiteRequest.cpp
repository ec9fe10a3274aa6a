/*
 * Reads single values out of a request: QueryValue walks the raw query pair by pair, and
 * AsksToDelete tests the request object's action member.
 */
#include "suite/SuiteRequest.h"

#include "base/Json.h"
#include "base/Text.h"

namespace orvela {

std::string SuiteRequest::QueryValue(const std::string& name) const {
  std::string wanted = AsciiLower(name);
  size_t start = 0;
  const std::string& q = http.query;
  while (start <= q.size()) {
    size_t end = q.find('&', start);
    if (end == std::string::npos) end = q.size();
    std::string pair = q.substr(start, end - start);
    size_t eq = pair.find('=');
    // Splits at the first "=", so "t=a=b" gives "a=b"; a pair without "=" is skipped.
    if (eq != std::string::npos && AsciiLower(pair.substr(0, eq)) == wanted) return pair.substr(eq + 1);
    start = end + 1;
  }
  return {};
}

bool AsksToDelete(const nlohmann::json& object) { return AsciiLower(Trim(TextMember(object, "action"))) == "delete"; }

}  // namespace orvela
