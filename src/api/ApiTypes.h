// What a request and a reply look like inside the program, independent of the HTTP library,
// and the seam where the suite's request gateway attaches in front of the ledger routes.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orvela {

struct ApiRequest {
  std::string method;
  std::string path;   // without the query string, matched exactly
  std::string query;  // without the "?"
  std::string body;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string remoteAddress;

  std::string Header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
  }
};

struct ApiReply {
  int status = 200;
  std::string contentType = "application/json; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // extra headers beyond the fixed ones
};

// Sees every request first; answers true when it handled it (the reply is then sent as is).
class RequestGateway {
 public:
  virtual ~RequestGateway() = default;
  virtual bool HandleRequest(const ApiRequest& request, ApiReply& reply) = 0;
  // Called once the server is listening, for background work that needs the server up.
  virtual void Started() {}
};

}  // namespace orvela
