/*
 * Carries out a team sync with the relay: push the local state, replay the actions that come back,
 * push again if any were applied, then save the codes and time. CloudSyncNow runs these steps
 * under one SyncTurn, held until it returns, so the second push and the saving belong to the same
 * turn. The codes are settled once at the start and used for both pushes. A failure up to the
 * relay's first answer ends the sync with nothing replayed or saved; a failure after it is logged
 * and the sync still completes.
 */
#include "sync/CloudSync.h"

#include "base/Json.h"
#include "base/Log.h"
#include "base/Text.h"
#include "messaging/IntegrationSettings.h"
#include "suite/HttpRunner.h"
#include "suite/OutsideAddresses.h"
#include "sync/ActionReplay.h"
#include "sync/LocalState.h"

namespace orvela::sync {

namespace {

using nlohmann::ordered_json;

constexpr size_t kMinCodeLength = 4;
// Deeper replies are not parsed: the relay is outside the program.
constexpr size_t kMaxRelayNesting = 64;

struct SyncCodes {
  std::string roomCode;  // trimmed, upper case
  std::string passkey;   // trimmed
  bool Usable() const { return roomCode.size() >= kMinCodeLength && passkey.size() >= kMinCodeLength; }
};

CloudSyncReply Failure(int status, const char* message) {
  ordered_json body;
  body["ok"] = false;
  body["error"] = message;
  return {status, std::move(body)};
}

// The typed codes, or the saved ones where nothing was typed.
SyncCodes EffectiveCodes(const CloudSyncDesk& desk, const std::string& roomCode, const std::string& passkey) {
  ordered_json settings = desk.files.WithFiles(
      [&](const HeldFiles& held) { return messaging::LoadIntegrations(desk.context, held); });
  std::string typedRoom = Trim(roomCode);
  std::string typedPasskey = Trim(passkey);
  return {AsciiUpper(typedRoom.empty() ? Trim(TextMember(settings, "syncRoomCode")) : typedRoom),
          typedPasskey.empty() ? Trim(TextMember(settings, "syncPasskey")) : typedPasskey};
}

std::string PushUrl(const SuiteContext& context) {
  return context.Addresses().ApiBaseUrl() + "/api/suite/" + context.Slug() + "/cloud-sync/push";
}

// CloudSyncNow passes true for consumeQueue on the push whose queued actions it replays.
// ApplyQueue passes false on the confirming push, because that reply's queue is not looked at and
// actions handed over there would be lost.
suite::HttpResult Push(const CloudSyncDesk& desk, const SyncCodes& codes, bool consumeQueue,
                       const nlohmann::json& state) {
  ordered_json document;
  document["room_code"] = codes.roomCode;
  document["passkey"] = codes.passkey;
  document["machine_id"] = desk.context.MachineId();
  document["consume_queue"] = consumeQueue;
  document["state"] = state;
  return suite::HttpRequest("POST", PushUrl(desk.context), DumpJson(document), "application/json",
                            "application/json", {}, desk.stop);
}

// The relay's refusal as it sent it; 422 when its status said nothing went wrong.
CloudSyncReply RelayRefusal(const suite::HttpResult& reply, ordered_json body) {
  // For example, a 200 reply with "ok" false becomes 422, while a 403 stays 403.
  return {reply.status < 400 ? 422 : reply.status, std::move(body)};
}

// Replays the queue from the relay and, when something changed, shows the relay the new state.
ReplayOutcome ApplyQueue(const CloudSyncDesk& desk, const SyncCodes& codes, const ordered_json& relayReply,
                         const std::string& token) {
  const ordered_json* queued = FindMember(relayReply, "queued_actions");
  if (!queued || !queued->is_array() || queued->empty()) return {};
  // The token is left empty on purpose: the queued actions came from the relay and must not run
  // with the rights of the person who started the sync. The trip through text converts
  // ordered_json to the plain json type that ApplyActions takes.
  ReplayOutcome outcome = ApplyActions(desk.context, desk.files, nlohmann::json::parse(queued->dump()), "", "relay");
  if (outcome.rejected > 0)
    log::Info("Team sync kept " + std::to_string(outcome.rejected) + " refused action(s) from the relay.");
  // Refused actions alone leave no new state to show. If reading or pushing the state fails here,
  // the actions stay applied and the outcome still counts them.
  if (outcome.applied > 0) {
    if (std::optional<nlohmann::json> state = ReadLocalState(desk.context, token)) {
      suite::HttpResult confirmed = Push(desk, codes, false, *state);
      if (!confirmed.ok) log::Error("Team sync could not confirm the merged actions to the relay: " + confirmed.body);
    }
  }
  return outcome;
}

void RememberSync(const CloudSyncDesk& desk, const SyncCodes& codes, bool passkeyTyped) {
  desk.files.WithFiles([&](const HeldFiles& held) {
    // The settings are loaded afresh rather than kept from the start of the sync, since replayed
    // actions or the page may have changed them meanwhile.
    ordered_json settings = messaging::LoadIntegrations(desk.context, held);
    settings["syncRoomCode"] = codes.roomCode;
    if (passkeyTyped) settings["syncPasskey"] = codes.passkey;
    settings["lastCloudSyncAt"] = NowLocal("%Y-%m-%d %H:%M:%S");
    if (!messaging::SaveIntegrations(desk.context, held, settings))
      log::Error("Team sync finished but could not remember its code and time.");
  });
}

CloudSyncReply Completed(const SyncCodes& codes, const ReplayOutcome& outcome) {
  // The bracket opened here is closed where the message is stored: 3 applied and 1 refused read
  // "Cloud Sync completed (3 mobile action(s) merged, 1 refused: see Rejected actions)."
  std::string message = "Cloud Sync completed (" + std::to_string(outcome.applied) + " mobile action(s) merged";
  if (outcome.rejected > 0) message += ", " + std::to_string(outcome.rejected) + " refused: see Rejected actions";
  ordered_json body;
  body["ok"] = true;
  body["roomCode"] = codes.roomCode;
  body["appliedMobileActions"] = outcome.applied;
  body["rejectedMobileActions"] = outcome.rejected;
  body["syncedAt"] = NowLocal("%H:%M:%S");
  body["message"] = message + ").";
  return {200, std::move(body)};
}

}  // namespace

std::unique_lock<std::mutex> SyncTurn::Take() {
  // The count goes up before the lock is requested and down once it is held, so the running sync
  // is not counted as waiting. Even a caller that finds the mutex free is counted for a moment.
  ++waiting_;
  std::unique_lock<std::mutex> turn(mutex_);
  --waiting_;
  return turn;
}

CloudSyncReply CloudSyncNow(const CloudSyncDesk& desk, const std::string& roomCode, const std::string& passkey,
                            const std::string& token) {
  // The mutex is not recursive: a thread that already holds the turn must not call this function.
  std::unique_lock<std::mutex> turn = desk.turn.Take();
  SyncCodes codes = EffectiveCodes(desk, roomCode, passkey);
  if (!codes.Usable())
    return Failure(422, "Enter your Team Sync Code and Team Sync Password (at least 4 characters each) first.");
  if (!suite::IsHttpsOrLoopback(PushUrl(desk.context))) {
    log::Error("Team sync was refused: the relay address is plain http, and the room password goes with each push.");
    return Failure(502, "Team sync sends the room password only over https; the relay address is plain http, so "
                        "nothing was sent.");
  }
  std::optional<nlohmann::json> state = ReadLocalState(desk.context, token);
  if (!state) return Failure(500, "Could not read local application state for cloud sync.");
  suite::HttpResult pushed = Push(desk, codes, true, *state);
  if (!pushed.ok) return Failure(502, "Could not connect to Zendri Cloud Sync. Please check your internet connection.");
  ordered_json reply;
  // A reply nested too deeply is not parsed and leaves reply null, so it ends in the same 502 as
  // text that is not a JSON object.
  if (JsonNestingWithin(pushed.body, kMaxRelayNesting)) reply = ordered_json::parse(pushed.body, nullptr, false);
  if (!reply.is_object()) return Failure(502, "Could not complete Cloud Sync right now. Please try again.");
  if (!BoolMember(reply, "ok", false)) return RelayRefusal(pushed, std::move(reply));
  ReplayOutcome outcome = ApplyQueue(desk, codes, reply, token);
  RememberSync(desk, codes, !Trim(passkey).empty());
  return Completed(codes, outcome);
}

std::optional<CloudSyncReply> CloudSyncIfEnabled(const CloudSyncDesk& desk) {
  bool enabled = desk.files.WithFiles([&](const HeldFiles& held) {
    return BoolMember(messaging::LoadIntegrations(desk.context, held), "cloudSyncEnabled", false);
  });
  // This check runs before the turn is taken, and CloudSyncNow reads the codes again once it has
  // it. If they were cleared during the wait, the result is its 422 reply, not nullopt.
  if (!enabled || !EffectiveCodes(desk, "", "").Usable()) return std::nullopt;
  return CloudSyncNow(desk, "", "");
}

}  // namespace orvela::sync
