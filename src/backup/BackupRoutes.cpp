/*
 * Connects the backup screen's requests to the backup operations. Each handler passes the
 * request's JSON object or query values to one operation, and SendBackupReply turns the answer
 * into the reply, so refusals and vault replies take the same way out. The run handler does more:
 * it builds the run request field by field and checks the folders first.
 */
#include "backup/BackupRoutes.h"

#include "backup/BackupConfig.h"
#include "backup/BackupLocations.h"
#include "backup/BackupRestore.h"
#include "backup/BackupRun.h"
#include "backup/CloudVault.h"
#include "base/Json.h"

namespace orvela::backup {

// The request stays unnamed because the status depends only on the context and the settings.
void HandleBackupStatus(const SuiteContext& context, SettingsFiles& files, const SuiteRequest&, ApiReply& reply) {
  SendBackupReply(reply, BackupStatus(context, files));
}

// Reads the file and its source from the query, not from a JSON body as the other handlers with
// input do.
void HandleBackupDownload(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                          ApiReply& reply) {
  SendBackupReply(reply, DownloadBackup(context, files, request.QueryValue("file"), request.QueryValue("source")));
}

void HandleBackupConfig(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                        ApiReply& reply) {
  SendBackupReply(reply, UpdateBackupConfig(context, files, request.object));
}

void HandleBackupPickFolder(const SuiteRequest& request, ApiReply& reply) {
  SendBackupReply(reply, PickBackupFolder(request.object));
}

void HandleBackupRunNow(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                        ApiReply& reply) {
  const nlohmann::json& object = request.object;
  // Blank texts are passed on as they are; RunBackup replaces them with the stored values.
  RunBackupRequest run;
  run.passphrase = TextMember(object, "passphrase");
  run.localFolder = TextMember(object, "localFolder");
  run.networkFolder = TextMember(object, "networkFolder");
  run.cloudEmail = TextMember(object, "cloudEmail");
  // Marks a manual run, which changes the title of the notice shown when it is done.
  run.scheduled = false;
  run.includeData = BoolMember(object, "downloadBase64", false);
  run.uploadToCloud = BoolMember(object, "uploadToCloud", false);
  // RunBackup does not check folders itself, so this has to come before it. The first folder
  // refused ends the request before anything is written or remembered; a blank one passes, as it
  // stands for the stored folder.
  for (const std::string& folder : {run.localFolder, run.networkFolder})
    if (Result chosen = CheckChosenBackupFolder(context, folder); !chosen)
      return SendBackupReply(reply, BackupReply::Refused(chosen));
  SendBackupReply(reply, RunBackup(context, files, run));
}

void HandleBackupRestore(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                         ApiReply& reply) {
  SendBackupReply(reply, RestoreBackup(context, files, request.object));
}

void HandleBackupCloudStatus(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                             ApiReply& reply) {
  SendBackupReply(reply, CloudStatus(context, files, request.object));
}

void HandleBackupCloudRestore(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                              ApiReply& reply) {
  SendBackupReply(reply, CloudRestore(context, files, request.object));
}

void HandleBackupCloudDelete(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                             ApiReply& reply) {
  SendBackupReply(reply, CloudDelete(context, files, request.object));
}

}  // namespace orvela::backup
