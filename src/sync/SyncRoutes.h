// The team sync endpoints: the church-network export and import another device uses, the cloud
// sync the page starts with "Sync now", and the list of actions that were not applied.
#pragma once
#include "base/Reply.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"
#include "suite/SuiteRequest.h"
#include "sync/CloudSync.h"

namespace orvela::sync {

// GET "/api/zendri/sync/export": who this installation is and its state document.
void HandleSyncExport(const SuiteContext& context, const SuiteRequest& request, ApiReply& reply);
// POST "/api/zendri/sync/import": replays "actions" with the caller's own sign-in token.
void HandleSyncImport(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                      ApiReply& reply);
// POST "/api/zendri/sync/cloud-now": one cloud sync with the typed or saved codes.
void HandleCloudSyncNow(const CloudSyncDesk& desk, const SuiteRequest& request, ApiReply& reply);
// GET "/api/zendri/sync/rejected": the kept list; POST with {"action":"clear"} empties it.
void HandleRejectedActions(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                           ApiReply& reply);

}  // namespace orvela::sync
