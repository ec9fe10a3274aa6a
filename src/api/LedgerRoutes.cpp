#include "api/LedgerRoutes.h"

namespace orvela::api {

const std::vector<LedgerRoute>& LedgerRouteTable() {
  static const std::vector<LedgerRoute> table = {
      {"/api/state", false, false, nullptr},
      {"/api/preset", true, false, nullptr},
      {"/api/settings", true, true, nullptr},
      {"/api/group", true, true, nullptr},
      {"/api/receipt", true, true, nullptr},
      {"/api/receipt-view", true, false, nullptr},
      {"/api/member", true, true, nullptr},
      {"/api/campaign", true, true, nullptr},
      {"/api/pledge", true, true, nullptr},
      {"/api/csv-template", false, false, nullptr},
      {"/api/reconcile-csv", true, true, nullptr},
      {"/api/resolve-suspense", true, true, nullptr},
      {"/api/report-preview", true, false, nullptr},
      {"/api/dispatch-sms", false, true, DispatchSmsRoute},
      {"/api/attendance", true, true, AttendanceRoute},
      {"/api/welfare", true, true, WelfareRoute},
      {"/api/export-reports", true, true, nullptr},
  };
  return table;
}

const LedgerRoute* FindLedgerRoute(const std::string& path) {
  for (const LedgerRoute& route : LedgerRouteTable())
    if (path == route.path) return &route;
  return nullptr;
}

}  // namespace orvela::api
