// The nine "/api/zendri/backup/" endpoints as suite handlers: each reads its request, calls the
// backup operation and sends its status and JSON reply.
#pragma once
#include "base/Reply.h"
#include "suite/SuiteRoute.h"

namespace orvela {

void BackupStatusRoute(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply);
void BackupDownloadRoute(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply);
void BackupConfigRoute(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply);
void BackupPickFolderRoute(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply);
void BackupRunNowRoute(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply);
void BackupRestoreRoute(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply);
void BackupCloudStatusRoute(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply);
void BackupCloudRestoreRoute(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply);
void BackupCloudDeleteRoute(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply);

}  // namespace orvela
