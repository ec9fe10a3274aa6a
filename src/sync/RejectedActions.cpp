/*
 * Stores refused sync actions as a JSON list in the data folder. Adding, loading and clearing go
 * through WithFiles and agree on the path through RejectedActionsFile.
 */
#include "sync/RejectedActions.h"

#include "base/Text.h"
#include "messaging/JsonList.h"

namespace orvela::sync {

namespace {

// Enough of a body to see whose gift or which member it was, without letting one entry grow the file.
constexpr size_t kKeptBodyCharacters = 2000;

}  // namespace

std::string RejectedActionsFile(const SuiteContext& context) {
  return context.DataFolder() + "zendri_sync_rejected.json";
}

nlohmann::ordered_json LoadRejectedActions(const SuiteContext& context, SettingsFiles& files) {
  return files.WithFiles(
      [&](const HeldFiles& held) { return messaging::LoadJsonList(held, RejectedActionsFile(context)); });
}

void KeepRejectedAction(const SuiteContext& context, SettingsFiles& files, const RejectedAction& action) {
  nlohmann::ordered_json entry;
  entry["at"] = NowLocal("%Y-%m-%d %H:%M:%S");
  entry["source"] = action.source;
  entry["method"] = action.method;
  entry["path"] = action.path;
  entry["status"] = action.status;
  entry["error"] = action.error;
  // Cut before storing: a body of 5000 characters keeps its first 2000, so the stored text may no
  // longer parse as JSON.
  entry["body"] = Utf8Prefix(action.body, kKeptBodyCharacters);
  files.WithFiles([&](const HeldFiles& held) {
    // Entries go in at the front, which keeps the newest first; with 200 already stored, the
    // oldest gives way.
    messaging::PrependToJsonList(held, RejectedActionsFile(context), std::move(entry), kRejectedActionsCap);
  });
}

bool ClearRejectedActions(const SuiteContext& context, SettingsFiles& files) {
  return files.WithFiles(
      [&](const HeldFiles& held) { return held.Save(RejectedActionsFile(context), nlohmann::ordered_json::array()); });
}

}  // namespace orvela::sync
