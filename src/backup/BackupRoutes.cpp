#include "backup/BackupRoutes.h"

#include "backup/BackupConfig.h"
#include "backup/BackupLocations.h"
#include "backup/BackupRestore.h"
#include "backup/BackupRun.h"
#include "backup/CloudVault.h"

namespace orvela {

namespace {
void Send(ApiReply& reply, const backup::BackupReply& result) {
  if (result.rawBody) {
    reply.status = result.status;
    reply.contentType = "application/json; charset=utf-8";
    reply.body = *result.rawBody;
    return;
  }
  JsonReply(reply, result.body, result.status);
}

std::string Text(const nlohmann::json& object, const char* name) {
  auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool Flag(const nlohmann::json& object, const char* name) {
  auto it = object.find(name);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}
}  // namespace

void BackupStatusRoute(TZendriManager& manager, const SuiteRequest&, ApiReply& reply) {
  Send(reply, backup::BackupStatus(manager));
}

void BackupDownloadRoute(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply) {
  Send(reply, backup::DownloadBackup(manager, request.QueryValue("file"), request.QueryValue("source")));
}

void BackupConfigRoute(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply) {
  Send(reply, backup::UpdateBackupConfig(manager, request.object));
}

void BackupPickFolderRoute(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply) {
  Send(reply, backup::PickBackupFolder(manager, request.object));
}

void BackupRunNowRoute(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply) {
  backup::RunBackupRequest run;
  run.passphrase = Text(request.object, "passphrase");
  run.localFolder = Text(request.object, "localFolder");
  run.networkFolder = Text(request.object, "networkFolder");
  run.cloudEmail = Text(request.object, "cloudEmail");
  run.scheduled = false;
  run.includeData = Flag(request.object, "downloadBase64");
  run.uploadToCloud = Flag(request.object, "uploadToCloud");
  Send(reply, backup::RunBackup(manager, run));
}

void BackupRestoreRoute(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply) {
  Send(reply, backup::RestoreBackup(manager, request.object));
}

void BackupCloudStatusRoute(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply) {
  Send(reply, backup::CloudStatus(manager, request.object));
}

void BackupCloudRestoreRoute(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply) {
  Send(reply, backup::CloudRestore(manager, request.object));
}

void BackupCloudDeleteRoute(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply) {
  Send(reply, backup::CloudDelete(manager, request.object));
}

}  // namespace orvela
