// A request to a suite endpoint ("/api/zendri/..."): the HTTP request, its request object and its
// raw query members. Handlers read one of these and fill an ApiReply.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "base/Reply.h"

namespace orvela {

struct SuiteRequest {
  const ApiRequest& http;
  // POST routes: the trimmed body parsed as JSON; an empty object when it is not an object.
  nlohmann::json object = nlohmann::json::object();
  // The raw value of the first "name=value" pair of the query (name compared without case,
  // value not percent-decoded); "" when missing.
  std::string QueryValue(const std::string& name) const;
};

// True when a request object asks its route to delete: its text member "action", trimmed, is
// "delete" in any letter case. The permission gate reads it exactly as the route does, so a
// delete sent as a POST needs the delete permission too.
bool AsksToDelete(const nlohmann::json& object);

}  // namespace orvela
