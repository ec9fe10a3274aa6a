/*
 * Turns a list of JSON actions into requests to the program's own server, one after another. Each
 * element is first checked by ReadAction, then sent, and the reply decides whether it counts as
 * applied. A refusal at either stage goes to the rejected list and does not stop the actions after
 * it.
 */
#include "sync/ActionReplay.h"

#include "base/Codec.h"
#include "base/Json.h"
#include "base/Text.h"
#include "suite/HttpRunner.h"
#include "sync/LocalState.h"
#include "sync/RejectedActions.h"
#include "sync/SyncAction.h"

namespace orvela::sync {

namespace {

std::string ReplayUrl(const SuiteContext& context, const SyncAction& action, const std::string& token) {
  // The token goes first and is encoded, so that a '&' or '=' in it cannot split the query: token
  // "t1" and query "a=1" give "?_znd_tok=t1&a=1". ReadAction has already dropped any token the
  // action brought along.
  std::string query = token.empty() ? action.query : "_znd_tok=" + UrlEncode(token);
  if (!token.empty() && !action.query.empty()) query += "&" + action.query;
  return OwnServerUrl(context, action.path + (query.empty() ? "" : "?" + query));
}

// Why the server's reply is not a success, or "" when it took the action.
std::string RefusalIn(const suite::HttpResult& reply) {
  if (!reply.ok) return "This program could not be reached to apply the action.";
  // With exceptions off, unreadable text gives a discarded value that is not an object. A 2xx
  // reply that is not JSON therefore counts as success.
  nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
  bool refused = body.is_object() && body.contains("ok") && body["ok"] == false;
  if (reply.status >= 200 && reply.status <= 299 && !refused) return {};
  std::string error = body.is_object() ? TextMember(body, "error") : std::string();
  return error.empty() ? "The action was refused (HTTP " + std::to_string(reply.status) + ")." : error;
}

// Sends one action; true when it was applied, otherwise it is kept with its reason.
bool ApplyOne(const SuiteContext& context, SettingsFiles& files, const nlohmann::json& element,
              const std::string& token, const std::string& source) {
  SyncAction action;
  Result readable = ReadAction(element, action);
  // Filled from the raw element, because ReadAction leaves action empty when it refuses. Status 0
  // and an empty body mark an action that was not sent.
  RejectedAction rejected{source, Trim(TextMember(element, "method", "POST")), TextMember(element, "path"), "", 0,
                          readable.message};
  if (!readable) {
    KeepRejectedAction(context, files, rejected);
    return false;
  }
  suite::HttpResult reply = suite::HttpRequest(action.method, ReplayUrl(context, action, token), action.body,
                                               "application/json", "application/json");
  rejected.error = RefusalIn(reply);
  if (rejected.error.empty()) return true;
  rejected.body = action.body;
  rejected.status = reply.status;
  KeepRejectedAction(context, files, rejected);
  return false;
}

}  // namespace

ReplayOutcome ApplyActions(const SuiteContext& context, SettingsFiles& files, const nlohmann::json& actions,
                           const std::string& token, const std::string& source) {
  ReplayOutcome outcome;
  if (!actions.is_array()) return outcome;
  for (const nlohmann::json& element : actions) {
    if (!element.is_object()) continue;
    if (ApplyOne(context, files, element, token, source))
      ++outcome.applied;
    else
      ++outcome.rejected;
  }
  return outcome;
}

}  // namespace orvela::sync
