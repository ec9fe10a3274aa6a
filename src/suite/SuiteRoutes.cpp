/*
 * Maps each suite path and method to the function that answers it and to the kind of input the row
 * declares. The handlers come from the access, backup, messaging and suite folders and share the
 * SuiteHandler signature, so one lookup can call them alike with the manager, the request and the
 * reply. The code here holds the table and does no matching itself. A function with other
 * parameters needs a wrapper before it can stand in a row.
 */
#include "suite/SuiteRoutes.h"

#include "access/StaffEndpoints.h"
#include "backup/BackupRoutes.h"
#include "messaging/HardwareScan.h"
#include "messaging/IntegrationSettings.h"
#include "messaging/MultiChannel.h"
#include "messaging/Notifications.h"
#include "messaging/Printing.h"
#include "messaging/SmsDispatch.h"
#include "suite/SuiteInfo.h"

namespace orvela {

// Returns a reference to one read-only table shared by all callers. It is built on the first call,
// which C++ makes thread-safe for a static local, and is not changed afterwards, so callers may
// keep pointers to its rows.
const std::vector<SuiteRouteRow>& SuiteRouteTable() {
  // A path may have several rows, told apart by method: "/api/zendri/customers" has one each for
  // GET, DELETE and POST, while "/api/zendri/hardware/scan" serves GET and POST with a single row.
  // The input is chosen per row and does not follow from the method: POST to
  // "/api/zendri/check-update" takes None. Method and path are both plain text pointers, so a new
  // row with the two swapped would still compile.
  static const std::vector<SuiteRouteRow> table = {
      {"GET", "/api/zendri/rbac/config", SuiteInput::Query, HandleRbacConfig},
      {"GET", "/api/zendri/info", SuiteInput::None, suite::HandleSuiteInfo},
      {"GET", "/api/zendri/customer-paystack/verify", SuiteInput::Query, nullptr},
      {"GET", "/api/zendri/customer-paypal/verify", SuiteInput::Query, nullptr},
      {"GET|POST", "/api/zendri/hardware/scan", SuiteInput::None, messaging::HandleHardwareScan},
      {"GET", "/api/zendri/sync/ping", SuiteInput::None, suite::HandleSyncPing},
      {"GET", "/api/zendri/sync/export", SuiteInput::None, nullptr},
      {"GET", "/api/zendri/backup/status", SuiteInput::None, BackupStatusRoute},
      {"GET", "/api/zendri/backup/download", SuiteInput::Query, BackupDownloadRoute},
      {"GET", "/api/zendri/business-profile", SuiteInput::None, nullptr},
      {"GET", "/api/zendri/customers", SuiteInput::Query, nullptr},
      {"DELETE", "/api/zendri/customers", SuiteInput::Query, nullptr},
      {"POST", "/api/zendri/check-update", SuiteInput::None, nullptr},
      {"POST", "/api/zendri/restart-update", SuiteInput::None, nullptr},
      {"POST", "/api/zendri/open-url", SuiteInput::Object, nullptr},
      {"POST", "/api/zendri/support-ticket", SuiteInput::Object, nullptr},
      {"POST", "/api/zendri/integrations", SuiteInput::Object, messaging::HandleSaveIntegrations},
      {"POST", "/api/zendri/hardware/print", SuiteInput::Object, messaging::HandleHardwarePrint},
      {"POST", "/api/zendri/sms/send", SuiteInput::Object, messaging::HandleSmsSend},
      {"POST", "/api/zendri/customer-paystack/charge", SuiteInput::Object, nullptr},
      {"POST", "/api/zendri/customer-paypal/create", SuiteInput::Object, nullptr},
      {"POST", "/api/zendri/sync/import", SuiteInput::Object, nullptr},
      {"POST", "/api/zendri/sync/cloud-now", SuiteInput::Object, nullptr},
      {"POST", "/api/zendri/notify", SuiteInput::Object, messaging::HandleNotify},
      {"POST", "/api/zendri/backup/config", SuiteInput::Object, BackupConfigRoute},
      {"POST", "/api/zendri/backup/pick-folder", SuiteInput::Object, BackupPickFolderRoute},
      {"POST", "/api/zendri/backup/run-now", SuiteInput::Object, BackupRunNowRoute},
      {"POST", "/api/zendri/backup/restore", SuiteInput::Object, BackupRestoreRoute},
      {"POST", "/api/zendri/backup/cloud/status", SuiteInput::Object, BackupCloudStatusRoute},
      {"POST", "/api/zendri/backup/cloud/restore", SuiteInput::Object, BackupCloudRestoreRoute},
      {"POST", "/api/zendri/backup/cloud/delete", SuiteInput::Object, BackupCloudDeleteRoute},
      {"POST", "/api/zendri/business-profile", SuiteInput::Object, nullptr},
      {"POST", "/api/zendri/customers", SuiteInput::Object, nullptr},
      {"POST", "/api/zendri/messaging/send", SuiteInput::Object, messaging::HandleMessagingSend},
      {"POST", "/api/zendri/provider-request", SuiteInput::Object, nullptr},
      {"POST", "/api/zendri/hardware/cash-drawer", SuiteInput::Object, messaging::HandleCashDrawer},
      {"POST", "/api/zendri/error-report", SuiteInput::Object, nullptr},
      {"POST", "/api/zendri/rbac/login", SuiteInput::Object, HandleRbacLogin},
      {"POST", "/api/zendri/rbac/logout", SuiteInput::Object, HandleRbacLogout},
      {"POST", "/api/zendri/rbac/save", SuiteInput::Object, HandleRbacSave},
      {"POST", "/api/zendri/rbac/audit", SuiteInput::Object, HandleRbacAudit},
  };
  return table;
}

}  // namespace orvela

