#include "api/LedgerRoutes.h"

namespace orvela::api {

const std::vector<LedgerRoute>& LedgerRouteTable() {
  static const std::vector<LedgerRoute> table = {
      {"/api/state", false, false, StateRoute},
      {"/api/preset", true, false, PresetRoute},
      {"/api/settings", true, true, SettingsRoute},
      {"/api/group", true, true, GroupRoute},
      {"/api/receipt", true, true, ReceiptRoute},
      {"/api/receipt-view", true, false, ReceiptViewRoute},
      {"/api/member", true, true, MemberRoute},
      {"/api/campaign", true, true, CampaignRoute},
      {"/api/pledge", true, true, PledgeRoute},
      {"/api/csv-template", false, false, CsvTemplateRoute},
      {"/api/reconcile-csv", true, true, ReconcileCsvRoute},
      {"/api/resolve-suspense", true, true, ResolveSuspenseRoute},
      {"/api/report-preview", true, false, ReportPreviewRoute},
      {"/api/dispatch-sms", false, true, DispatchSmsRoute},
      {"/api/attendance", true, true, AttendanceRoute},
      {"/api/welfare", true, true, WelfareRoute},
      {"/api/export-reports", true, true, ExportReportsRoute},
  };
  return table;
}

const LedgerRoute* FindLedgerRoute(const std::string& path) {
  for (const LedgerRoute& route : LedgerRouteTable())
    if (path == route.path) return &route;
  return nullptr;
}

}  // namespace orvela::api
