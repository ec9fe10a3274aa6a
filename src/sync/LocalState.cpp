/*
 * Builds addresses on the program's own server and fetches the state document from there.
 * ReadLocalState accepts a reply only if it is 2xx, a JSON object and not marked "ok": false;
 * anything else is logged and gives nullopt.
 */
#include "sync/LocalState.h"

#include "base/Codec.h"
#include "base/Log.h"
#include "suite/HttpRunner.h"

namespace orvela::sync {

std::string OwnServerUrl(const SuiteContext& context, const std::string& pathAndQuery) {
  // The pieces are joined as they are, so pathAndQuery must begin with '/' and already be encoded.
  return "http://127.0.0.1:" + std::to_string(context.Port()) + pathAndQuery;
}

std::optional<nlohmann::json> ReadLocalState(const SuiteContext& context, const std::string& token) {
  std::string path = token.empty() ? "/api/state" : "/api/state?_znd_tok=" + UrlEncode(token);
  suite::HttpResult reply = suite::HttpRequest("GET", OwnServerUrl(context, path), "", "", "application/json");
  if (!reply.ok || reply.status < 200 || reply.status > 299) {
    log::Error("Team sync could not read this program's state (HTTP " + std::to_string(reply.status) + ").");
    return std::nullopt;
  }
  nlohmann::json state = nlohmann::json::parse(reply.body, nullptr, false);
  if (!state.is_object() || (state.contains("ok") && state["ok"] == false)) {
    log::Error("Team sync read a state document that is not one.");
    return std::nullopt;
  }
  return state;
}

}  // namespace orvela::sync
