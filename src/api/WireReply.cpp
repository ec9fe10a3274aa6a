#include "api/WireReply.h"

#include <httplib.h>

#include <utility>

namespace orvela::api {

namespace {
// Sent with every reply. The page is one self-contained file (its scripts and styles inline, its
// logo a data: address), so it needs nothing from any other site, and no other site may frame it.
constexpr std::pair<const char*, const char*> kSecurityHeaders[] = {
    {"X-Content-Type-Options", "nosniff"},
    {"X-Frame-Options", "SAMEORIGIN"},
    {"Referrer-Policy", "no-referrer"},
    {"Content-Security-Policy",
     "default-src 'self'; script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'; "
     "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self'; object-src 'none'; "
     "base-uri 'none'; form-action 'self'; frame-ancestors 'self'"},
};
}  // namespace

void ToHttplibResponse(ApiReply&& reply, httplib::Response& res) {
  res.status = reply.status;
  for (const auto& [name, value] : kSecurityHeaders) res.set_header(name, value);
  for (const auto& [name, value] : reply.headers) res.set_header(name, value);
  if (!reply.contentType.empty()) {
    // As the library's set_content does: one content type, the reply's.
    auto named = res.headers.equal_range("Content-Type");
    res.headers.erase(named.first, named.second);
    res.set_header("Content-Type", reply.contentType);
  }
  res.body = std::move(reply.body);
}

void ReplyRefusal(httplib::Response& res, int status, const std::string& message) {
  ApiReply reply;
  ErrorReply(reply, message, status);
  reply.headers = {{"Connection", "close"}};
  ToHttplibResponse(std::move(reply), res);
}

}  // namespace orvela::api
