// Actions that team sync did not apply: refused before sending (see SyncAction) or answered by
// this program with an error. They are kept, newest first, in a capped file in the data folder
// ("zendri_sync_rejected.json") so the treasurer sees every gift or member a phone sent that did
// not arrive, instead of losing it without a word.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"

namespace orvela::sync {

inline constexpr size_t kRejectedActionsCap = 200;

struct RejectedAction {
  std::string source;  // "relay" (the cloud relay) or "network" (the church network)
  std::string method;
  std::string path;   // as the action gave it
  std::string body;   // the text that was (or would have been) sent; "" for a refused route
  int status = 0;     // this program's HTTP status; 0 when it was refused before sending
  std::string error;  // a sentence for the treasurer
};

std::string RejectedActionsFile(const SuiteContext& context);

// The kept list, newest first; an empty array when there is none.
nlohmann::ordered_json LoadRejectedActions(const SuiteContext& context, SettingsFiles& files);
// Adds one entry (stamped with the local time) and drops the oldest beyond the cap.
void KeepRejectedAction(const SuiteContext& context, SettingsFiles& files, const RejectedAction& action);
// Empties the list (the treasurer has dealt with it); false, with a line in the log, when the file
// could not be written.
[[nodiscard]] bool ClearRejectedActions(const SuiteContext& context, SettingsFiles& files);

}  // namespace orvela::sync
