// The nine "/api/zendri/backup/" endpoints as suite handlers: each reads its request, calls the
// backup operation and sends its reply.
#pragma once
#include "base/Reply.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"
#include "suite/SuiteRequest.h"

namespace orvela::backup {

// Has the same parameters as the other handlers that use the settings, though the definition reads
// nothing from the request.
void HandleBackupStatus(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                        ApiReply& reply);
// Expects the query values "file" and "source".
void HandleBackupDownload(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                          ApiReply& reply);
// Passes the request's JSON object on whole; UpdateBackupConfig does the reading.
void HandleBackupConfig(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                        ApiReply& reply);
// Needs neither context nor settings: the picked folder is only answered here, not stored.
void HandleBackupPickFolder(const SuiteRequest& request, ApiReply& reply);
// Refuses a typed folder outside the permitted places before the run starts.
void HandleBackupRunNow(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                        ApiReply& reply);
// The object carries "dataBase64" or "filePath", and optionally "passphrase".
void HandleBackupRestore(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                         ApiReply& reply);
void HandleBackupCloudStatus(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                             ApiReply& reply);
void HandleBackupCloudRestore(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                              ApiReply& reply);
// Like the other two vault handlers, may send back the vault's own reply.
void HandleBackupCloudDelete(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                             ApiReply& reply);

}  // namespace orvela::backup
