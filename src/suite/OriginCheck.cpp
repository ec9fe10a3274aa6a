#include "suite/OriginCheck.h"

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

#include <nlohmann/json.hpp>

#include "base/Text.h"
#include "platform/Platform.h"

namespace orvela::suite {

namespace {

bool IsIpLiteral(const std::string& host) {
  unsigned char buffer[16];
  if (inet_pton(AF_INET, host.c_str(), buffer) == 1) return true;
  std::string v6 = host;
  if (v6.size() > 2 && v6.front() == '[' && v6.back() == ']') v6 = v6.substr(1, v6.size() - 2);
  return inet_pton(AF_INET6, v6.c_str(), buffer) == 1;
}

void Refuse(ApiReply& refusal, const std::string& message) {
  nlohmann::ordered_json body;
  body["ok"] = false;
  body["error"] = message;
  refusal.status = 403;
  refusal.contentType = "application/json; charset=utf-8";
  refusal.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string HostWithoutPort(const std::string& hostHeader) {
  std::string host = AsciiLower(Trim(hostHeader));
  if (!host.empty() && host.front() == '[') {
    size_t close = host.find(']');
    return close == std::string::npos ? host : host.substr(0, close + 1);
  }
  size_t colon = host.rfind(':');
  if (colon != std::string::npos && host.find(':') == colon) host.resize(colon);
  if (!host.empty() && host.back() == '.') host.pop_back();  // "name." is the same name
  return host;
}

bool IsLocalHostName(const std::string& host) {
  if (host.empty()) return false;
  if (IsIpLiteral(host) || host == "localhost") return true;
  std::string own = AsciiLower(Trim(platform::HostName()));
  if (own.empty()) return false;
  std::string shortName = own.substr(0, own.find('.'));
  for (const std::string& name : {own, shortName})
    if (host == name || host == name + ".local") return true;
  return false;
}

bool OriginAllowed(const ApiRequest& request, ApiReply& refusal) {
  auto hostHeader = request.headers.find("host");
  if (hostHeader != request.headers.end() && !IsLocalHostName(HostWithoutPort(hostHeader->second))) {
    Refuse(refusal, "Request refused: this program answers only at this computer's own address.");
    return false;
  }
  // Browsers say where a request comes from even when they send no Origin (an <img> or a link on
  // another page): only this program's own pages ("same-origin") and the user's own typing or
  // bookmarks ("none") may reach it. "same-site" is refused too: another port of this address is
  // another program.
  auto fetchSite = request.headers.find("sec-fetch-site");
  if (fetchSite != request.headers.end()) {
    std::string site = AsciiLower(Trim(fetchSite->second));
    if (site != "same-origin" && site != "none") {
      Refuse(refusal, "Request refused: it came from a page that is not part of this program.");
      return false;
    }
  }
  auto origin = request.headers.find("origin");
  if (origin != request.headers.end()) {
    std::string expected = hostHeader == request.headers.end() ? std::string() : "http://" + Trim(hostHeader->second);
    if (expected.empty() || !SameTextAscii(Trim(origin->second), expected)) {
      Refuse(refusal, "Request refused: it came from a page that is not part of this program.");
      return false;
    }
  }
  return true;
}

}  // namespace orvela::suite
