/*
 * Answers the team sync requests by turning what the modules behind them return into JSON replies.
 * Export and import both take the sign-in token from the request and end with the same state step,
 * so an import replies with the state as read after its replay. The rejected-actions handler
 * clears first when asked, then reports the list from storage.
 */
#include "sync/SyncRoutes.h"

#include "access/PermissionGate.h"
#include "base/Json.h"
#include "base/Text.h"
#include "sync/ActionReplay.h"
#include "sync/LocalState.h"
#include "sync/RejectedActions.h"

namespace orvela::sync {

namespace {

using nlohmann::ordered_json;

// When no state comes back the "state" key is left out, and the rest of the reply still goes out.
void AddState(ordered_json& body, const SuiteContext& context, const std::string& token) {
  if (std::optional<nlohmann::json> state = ReadLocalState(context, token)) body["state"] = *state;
}

}  // namespace

void HandleSyncExport(const SuiteContext& context, const SuiteRequest& request, ApiReply& reply) {
  ordered_json body;
  body["ok"] = true;
  body["appSlug"] = context.Slug();
  body["appName"] = context.AppName();
  body["version"] = context.Version();
  body["machineId"] = context.MachineId();
  body["exportedAt"] = NowLocal("%Y-%m-%d %H:%M:%S");
  AddState(body, context, SignInToken(request.http));
  JsonReply(reply, body);
}

void HandleSyncImport(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                      ApiReply& reply) {
  std::string token = SignInToken(request.http);
  const nlohmann::json* actions = FindMember(request.object, "actions");
  // A request without "actions" replays nothing and takes its counts from a default ReplayOutcome.
  ReplayOutcome outcome =
      actions ? ApplyActions(context, files, *actions, token, "network") : ReplayOutcome{};
  ordered_json body;
  body["ok"] = true;
  body["appliedCount"] = outcome.applied;
  body["rejectedCount"] = outcome.rejected;
  AddState(body, context, token);
  JsonReply(reply, body);
}

void HandleCloudSyncNow(const CloudSyncDesk& desk, const SuiteRequest& request, ApiReply& reply) {
  CloudSyncReply done = CloudSyncNow(desk, TextMember(request.object, "syncRoomCode"),
                                     TextMember(request.object, "syncPasskey"), SignInToken(request.http));
  JsonReply(reply, done.body, done.status);
}

void HandleRejectedActions(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                           ApiReply& reply) {
  if (request.http.method == "POST") {
    // Trimmed and lower-cased first, so " Clear " counts as "clear"; other text is refused before
    // anything is removed.
    if (AsciiLower(Trim(TextMember(request.object, "action"))) != "clear") {
      ErrorReply(reply, "Say what to do with the rejected actions (\"clear\").", 422);
      return;
    }
    if (!ClearRejectedActions(context, files)) {
      ErrorReply(reply, "The rejected actions could not be cleared: the data folder could not be written.", 500);
      return;
    }
  }
  ordered_json body;
  body["ok"] = true;
  // A successful clear falls through to here, so GET and POST share one reply, with the list
  // loaded again.
  body["rejected"] = LoadRejectedActions(context, files);
  JsonReply(reply, body);
}

}  // namespace orvela::sync
