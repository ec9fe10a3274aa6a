#include "api/LedgerRoutes.h"

namespace orvela::api {

const std::vector<LedgerRoute>& LedgerRouteTable() {
  static const std::vector<LedgerRoute> table = {
      {"/api/state", false, false, HandleState},
      {"/api/preset", true, false, HandlePreset},
      {"/api/settings", true, true, HandleSettings},
      {"/api/group", true, true, HandleGroup},
      {"/api/receipt", true, true, HandleReceipt},
      {"/api/receipt-view", true, false, HandleReceiptView},
      {"/api/member", true, true, HandleMember},
      {"/api/campaign", true, true, HandleCampaign},
      {"/api/pledge", true, true, HandlePledge},
      {"/api/csv-template", false, false, HandleCsvTemplate},
      {"/api/reconcile-csv", true, true, HandleReconcileCsv},
      {"/api/resolve-suspense", true, true, HandleResolveSuspense},
      {"/api/report-preview", true, false, HandleReportPreview},
      // Sending the outbox reaches the SMS channel, so the suite's gateway answers it (OutboxDispatch).
      {"/api/dispatch-sms", false, true, nullptr},
      {"/api/attendance", true, true, HandleAttendance},
      {"/api/welfare", true, true, HandleWelfare},
      {"/api/export-reports", true, true, HandleExportReports},
      {"/api/void-receipt", true, true, HandleVoidReceipt},
      {"/api/member-update", true, true, HandleMemberUpdate},
      {"/api/member-active", true, true, HandleMemberActive},
      {"/api/member-merge", true, true, HandleMemberMerge},
      {"/api/group-update", true, true, HandleGroupUpdate},
      {"/api/attendance-followup", true, true, HandleAttendanceFollowup},
      {"/api/receipt-search", true, false, HandleReceiptSearch},
      {"/api/member-search", true, false, HandleMemberSearch},
      {"/api/batch-open", true, true, HandleBatchOpen},
      {"/api/batch-count", true, true, HandleBatchCount},
      {"/api/batch-close", true, true, HandleBatchClose},
      {"/api/batch-list-view", true, false, HandleBatchList},
      {"/api/batch-slip-view", true, false, HandleBatchSlip},
  };
  return table;
}

const LedgerRoute* FindLedgerRoute(const std::string& path) {
  for (const LedgerRoute& route : LedgerRouteTable())
    if (path == route.path) return &route;
  return nullptr;
}

bool ReadsOnly(const std::string& path) {
  // The dashboard document is read on every screen's reload and takes the longest; it writes
  // nothing (a reader's connection refuses writes, so one added later fails loudly in the tests).
  return path == "/api/state";
}

}  // namespace orvela::api
