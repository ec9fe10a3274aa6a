// What a request and a reply look like inside the program, independent of the HTTP library; the
// one JSON reply envelope of the whole server ("ok" first, "error" a sentence for the user when
// false); and Result, how an operation reports an expected refusal.
#pragma once
#include <map>
#include <nlohmann/json.hpp>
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

// Sets a JSON reply with the given status.
void JsonReply(ApiReply& reply, const nlohmann::ordered_json& body, int status = 200);
// {"ok":false,"error":message} with the given status.
void ErrorReply(ApiReply& reply, const std::string& message, int status);

// The outcome of an operation that may refuse: ok, or the HTTP status and the sentence to show.
// Exceptions are kept for what nobody expects; a refusal a user can cause travels as a Result.
struct [[nodiscard]] Result {
  bool ok = true;
  int status = 200;
  std::string message;

  static Result Ok() { return {}; }
  static Result Refused(int status, std::string message) { return {false, status, std::move(message)}; }
  explicit operator bool() const { return ok; }
};

// The refusal as the reply envelope with its status.
void ErrorReply(ApiReply& reply, const Result& refusal);

}  // namespace orvela
