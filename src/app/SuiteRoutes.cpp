/*
 * Builds the table that pairs a method and path with a call on a subsystem, the call's extra
 * arguments already bound. Handlers that take just the context and the settings files go through
 * one adapter; most others get a lambda that passes a different set, such as the sign-in table or
 * the hardware cache. Building the table runs no handler: a handler runs later, on a request, and
 * puts its answer into the reply it is given. The rows bound to the services share one object, so
 * a change one request makes to its state is there for the next, and that object must outlive the
 * table.
 */
#include "app/SuiteRoutes.h"

#include <memory>

#include "access/StaffEndpoints.h"
#include "app/OutboxDispatch.h"
#include "app/SuiteInfo.h"
#include "app/SuiteServices.h"
#include "backup/BackupRoutes.h"
#include "business/BusinessProfile.h"
#include "business/CustomerBook.h"
#include "business/PayPalPayments.h"
#include "business/PaystackPayments.h"
#include "messaging/HardwareScan.h"
#include "messaging/IntegrationSettings.h"
#include "messaging/MultiChannel.h"
#include "messaging/Notifications.h"
#include "messaging/Printing.h"
#include "messaging/SmsDispatch.h"
#include "suite/BrowserUrl.h"
#include "suite/ErrorReports.h"
#include "suite/SupportTickets.h"
#include "sync/SyncRoutes.h"

namespace orvela::app {

namespace {

using Handler = void (*)(const SuiteContext&, SettingsFiles&, const SuiteRequest&, ApiReply&);

// Most suite handlers use the context and the settings files only.
SuiteHandler WithFiles(SuiteServices& services, Handler handler) {
  // The services are captured by reference and the handler by value, since it is a plain function
  // pointer. The returned closure can therefore outlive this call but not the services.
  return [&services, handler](const SuiteRequest& request, ApiReply& reply) {
    // The same settings files object goes to each handler bound here, the permission gate and the
    // background refresh, so they all meet at its lock. A handler that needs more shared state
    // than this does not fit the signature and needs a lambda of its own in the table.
    handler(services.Context(), services.State().files, request, reply);
  };
}

// The host of the maker's service, named in the update-check reply.
std::string HostOf(const std::string& url) {
  size_t scheme = url.find("://");
  // The scheme has to go first: its own colon would otherwise end the host at "scheme".
  std::string rest = scheme == std::string::npos ? url : url.substr(scheme + 3);
  // With no port, path, query or fragment the search gives npos, and substr then keeps the whole
  // rest. An empty address gives an empty host.
  return rest.substr(0, rest.find_first_of("/:?#"));
}

void HandleCheckUpdate(SuiteServices& services, ApiReply& reply) {
  // This returns without waiting for the check. It does nothing when a check is already pending or
  // the background work has been stopped, and the reply is the same in those cases.
  services.StartBackgroundCheck();
  std::string host = HostOf(services.Context().Addresses().ApiBaseUrl());
  // Here "ok" means that the request was taken, not that an update exists or that the service was
  // reached. The outcome is kept in the shared update state, which the info endpoint is given.
  JsonReply(reply, {{"ok", true}, {"message", "Checking " + host + " for latest updates in background..."}});
}

// Answers first; the program then shuts down in order and installs a waiting update on the way out.
void HandleRestartUpdate(const SuiteServices& services, ApiReply& reply) {
  JsonReply(reply, {{"ok", true}, {"restarting", true}});
  // In the program this asks for the same stop as a stop signal, and main then closes the server,
  // the suite and the ledger in turn. When no quit function has been set, nothing follows the
  // reply, although it says "restarting".
  services.RequestQuit();
}

}  // namespace

// A path may stand in several rows with different methods, but no two rows share both. The rows
// for customers, business-profile and sync/rejected bind one handler to more than one method, so
// that handler has to tell the cases apart from the request.
std::vector<SuiteRoute> SuiteRouteTable(SuiteServices& s, const LedgerDesk& ledger) {
  // This and the next name are references, so the lambdas that capture them by reference reach the
  // objects inside the services and stay valid after this function returns. A local copy here
  // would leave them dangling.
  const SuiteContext& ctx = s.Context();
  SuiteState& st = s.State();
  // Shared ownership, because std::function needs a copyable callable and the initializer list
  // copies each row into the vector. The copies all keep the same dispatcher alive, and it goes
  // away with the last of them.
  auto outbox = std::make_shared<OutboxDispatch>(ctx, st.files, ledger);
  return {
      // A ledger path, answered here because it reaches the SMS channel; any method, like the ledger's routes.
      {"*", "/api/dispatch-sms", SuiteInput::None,
       [outbox](const SuiteRequest&, ApiReply& reply) { outbox->Handle(reply); }},
      {"GET", "/api/zendri/rbac/config", SuiteInput::Query,
       [&](const SuiteRequest& r, ApiReply& reply) { HandleRbacConfig(ctx, st.files, st.signIns, r, reply); }},
      {"GET", "/api/zendri/info", SuiteInput::None,
       [&](const SuiteRequest& r, ApiReply& reply) {
         // The update state and hardware cache are taken as const: this endpoint reports what the
         // background refresh and the hardware scan row work on, and leaves changing it to them.
         HandleSuiteInfo(ctx, st.files, st.update, st.hardware, r, reply);
       }},
      {"GET", "/api/zendri/customer-paystack/verify", SuiteInput::Query, WithFiles(s, business::HandlePaystackVerify)},
      {"GET", "/api/zendri/customer-paypal/verify", SuiteInput::Query, WithFiles(s, business::HandlePayPalVerify)},
      {"GET|POST", "/api/zendri/hardware/scan", SuiteInput::None,
       [&](const SuiteRequest& r, ApiReply& reply) { messaging::HandleHardwareScan(st.hardware, r, reply); }},
      {"GET", "/api/zendri/sync/ping", SuiteInput::None,
       [&](const SuiteRequest& r, ApiReply& reply) { HandleSyncPing(ctx, r, reply); }},
      {"GET", "/api/zendri/sync/export", SuiteInput::None,
       [&](const SuiteRequest& r, ApiReply& reply) { sync::HandleSyncExport(ctx, r, reply); }},
      {"GET", "/api/zendri/sync/rejected", SuiteInput::None, WithFiles(s, sync::HandleRejectedActions)},
      {"GET", "/api/zendri/backup/status", SuiteInput::None, WithFiles(s, backup::HandleBackupStatus)},
      {"GET", "/api/zendri/backup/download", SuiteInput::Query, WithFiles(s, backup::HandleBackupDownload)},
      {"GET", "/api/zendri/business-profile", SuiteInput::None, WithFiles(s, business::HandleBusinessProfile)},
      {"GET", "/api/zendri/customers", SuiteInput::Query, WithFiles(s, business::HandleCustomers)},
      // A DELETE may name the customer in its query or its body.
      {"DELETE", "/api/zendri/customers", SuiteInput::Object, WithFiles(s, business::HandleCustomers)},
      {"POST", "/api/zendri/check-update", SuiteInput::None,
       [&](const SuiteRequest&, ApiReply& reply) { HandleCheckUpdate(s, reply); }},
      {"POST", "/api/zendri/restart-update", SuiteInput::None,
       [&](const SuiteRequest&, ApiReply& reply) { HandleRestartUpdate(s, reply); }},
      {"POST", "/api/zendri/open-url", SuiteInput::Object, suite::HandleOpenUrl},
      {"POST", "/api/zendri/support-ticket", SuiteInput::Object, WithFiles(s, suite::HandleSupportTicket)},
      {"POST", "/api/zendri/integrations", SuiteInput::Object, WithFiles(s, messaging::HandleSaveIntegrations)},
      {"POST", "/api/zendri/hardware/print", SuiteInput::Object, WithFiles(s, messaging::HandleHardwarePrint)},
      {"POST", "/api/zendri/sms/send", SuiteInput::Object, WithFiles(s, messaging::HandleSmsSend)},
      {"POST", "/api/zendri/customer-paystack/charge", SuiteInput::Object, WithFiles(s, business::HandlePaystackCharge)},
      {"POST", "/api/zendri/customer-paypal/create", SuiteInput::Object, WithFiles(s, business::HandlePayPalCreate)},
      {"POST", "/api/zendri/sync/import", SuiteInput::Object, WithFiles(s, sync::HandleSyncImport)},
      {"POST", "/api/zendri/sync/cloud-now", SuiteInput::Object,
       [&](const SuiteRequest& r, ApiReply& reply) { sync::HandleCloudSyncNow(s.CloudSync(), r, reply); }},
      {"POST", "/api/zendri/sync/rejected", SuiteInput::Object, WithFiles(s, sync::HandleRejectedActions)},
      {"POST", "/api/zendri/notify", SuiteInput::Object, WithFiles(s, messaging::HandleNotify)},
      {"POST", "/api/zendri/backup/config", SuiteInput::Object, WithFiles(s, backup::HandleBackupConfig)},
      {"POST", "/api/zendri/backup/pick-folder", SuiteInput::Object, backup::HandleBackupPickFolder},
      {"POST", "/api/zendri/backup/run-now", SuiteInput::Object, WithFiles(s, backup::HandleBackupRunNow)},
      {"POST", "/api/zendri/backup/restore", SuiteInput::Object, WithFiles(s, backup::HandleBackupRestore)},
      {"POST", "/api/zendri/backup/cloud/status", SuiteInput::Object, WithFiles(s, backup::HandleBackupCloudStatus)},
      {"POST", "/api/zendri/backup/cloud/restore", SuiteInput::Object, WithFiles(s, backup::HandleBackupCloudRestore)},
      {"POST", "/api/zendri/backup/cloud/delete", SuiteInput::Object, WithFiles(s, backup::HandleBackupCloudDelete)},
      {"POST", "/api/zendri/business-profile", SuiteInput::Object, WithFiles(s, business::HandleBusinessProfile)},
      {"POST", "/api/zendri/customers", SuiteInput::Object, WithFiles(s, business::HandleCustomers)},
      {"POST", "/api/zendri/messaging/send", SuiteInput::Object, WithFiles(s, messaging::HandleMessagingSend)},
      {"POST", "/api/zendri/provider-request", SuiteInput::Object, WithFiles(s, suite::HandleProviderRequest)},
      {"POST", "/api/zendri/hardware/cash-drawer", SuiteInput::Object,
       [&](const SuiteRequest& r, ApiReply& reply) { messaging::HandleCashDrawer(ctx, r, reply); }},
      {"POST", "/api/zendri/error-report", SuiteInput::Object, WithFiles(s, suite::HandleErrorReport)},
      {"POST", "/api/zendri/rbac/login", SuiteInput::Object,
       [&](const SuiteRequest& r, ApiReply& reply) {
         // The sign-in table is the one the permission gate is built with, so the gate and the
         // rbac rows work from the same sign-ins.
         HandleRbacLogin(ctx, st.files, st.signIns, st.pinThrottle, r, reply);
       }},
      {"POST", "/api/zendri/rbac/logout", SuiteInput::Object,
       [&](const SuiteRequest& r, ApiReply& reply) { HandleRbacLogout(ctx, st.files, st.signIns, r, reply); }},
      {"POST", "/api/zendri/rbac/save", SuiteInput::Object,
       [&](const SuiteRequest& r, ApiReply& reply) {
         // Save gets the same throttle object as login, so whatever one records there counts for
         // the other too. A separate throttle here would split that record in two.
         HandleRbacSave(ctx, st.files, st.signIns, st.pinThrottle, r, reply);
       }},
      {"POST", "/api/zendri/rbac/audit", SuiteInput::Object,
       [&](const SuiteRequest& r, ApiReply& reply) { HandleRbacAudit(ctx, st.files, st.signIns, r, reply); }},
  };
}

}  // namespace orvela::app
