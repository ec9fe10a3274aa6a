// How a suite endpoint ("/api/zendri/...") is attached to the gateway: a handler receives the
// manager, the request (with its request object and raw query members) and fills the reply.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "base/Reply.h"

namespace orvela {

class TZendriManager;

struct SuiteRequest {
  const ApiRequest& http;
  // POST routes: the trimmed body parsed as JSON; an empty object when it is not an object.
  nlohmann::json object = nlohmann::json::object();
  // The raw value of the first "name=value" pair of the query (name compared without case,
  // value not percent-decoded); "" when missing.
  std::string QueryValue(const std::string& name) const;
};

using SuiteHandler = void (*)(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply);

}  // namespace orvela
