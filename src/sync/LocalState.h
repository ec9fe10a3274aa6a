// This installation's dashboard state document, read the way another device reads it: over HTTP
// from the program's own server, so it passes the same permission gate. Team sync sends it to the
// relay and returns it from the network export and import.
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "suite/SuiteContext.h"

namespace orvela::sync {

// The URL of a route on this program's own server ("http://127.0.0.1:<port><pathAndQuery>").
std::string OwnServerUrl(const SuiteContext& context, const std::string& pathAndQuery);

// The state document, read with the given sign-in token ("" for none). nullopt when the server
// could not be reached or refused: an error reply is never taken for the state.
std::optional<nlohmann::json> ReadLocalState(const SuiteContext& context, const std::string& token);

}  // namespace orvela::sync
