// The ledger routes: path, whether a request object is required, whether the route changes data
// (the permission gate treats those as writes whatever the method), and the handler. Routes run
// under the API lock, inside the error envelope. A handler fills the response object; refusals
// are "ok": false with the operation's message, still status 200.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ledger/OrvelaDB.h"

namespace orvela::api {

struct RouteContext {
  OrvelaDB& store;
  const std::string& appDir;              // ends in "/"
  const nlohmann::json* request;          // null when the body was not a JSON object
  nlohmann::ordered_json& response;
};

using RouteHandler = void (*)(RouteContext&);

struct LedgerRoute {
  const char* path;
  bool needsObject;
  bool changesData;
  RouteHandler handler;  // null while the route is not built: the path then answers "Unknown request."
};

// In routing order; "/api/state" first.
const std::vector<LedgerRoute>& LedgerRouteTable();
// The route for a path, or null.
const LedgerRoute* FindLedgerRoute(const std::string& path);
// True for the routes that never write, which run on a reader beside the writer.
bool ReadsOnly(const std::string& path);

// Handlers, grouped by the file that holds them.
// (handlers are declared here as their files land)

// SettingsRoutes.cpp
void HandlePreset(RouteContext& ctx);
void HandleSettings(RouteContext& ctx);
void HandleGroup(RouteContext& ctx);
void HandleMember(RouteContext& ctx);
void HandleCampaign(RouteContext& ctx);
void HandlePledge(RouteContext& ctx);
void HandleMemberUpdate(RouteContext& ctx);
void HandleMemberActive(RouteContext& ctx);
void HandleMemberMerge(RouteContext& ctx);
void HandleGroupUpdate(RouteContext& ctx);

// ReceiptRoutes.cpp
void HandleReceipt(RouteContext& ctx);
void HandleReceiptView(RouteContext& ctx);
void HandleVoidReceipt(RouteContext& ctx);

// StatementRoutes.cpp
void HandleCsvTemplate(RouteContext& ctx);
void HandleReconcileCsv(RouteContext& ctx);
void HandleResolveSuspense(RouteContext& ctx);

// StateDocument.cpp
void HandleState(RouteContext& ctx);

// RecordRoutes.cpp
void HandleAttendance(RouteContext& ctx);
void HandleWelfare(RouteContext& ctx);
void HandleAttendanceFollowup(RouteContext& ctx);

// SearchRoutes.cpp
void HandleReceiptSearch(RouteContext& ctx);
void HandleMemberSearch(RouteContext& ctx);

// BatchRoutes.cpp
void HandleBatchOpen(RouteContext& ctx);
void HandleBatchCount(RouteContext& ctx);
void HandleBatchClose(RouteContext& ctx);
void HandleBatchList(RouteContext& ctx);
void HandleBatchSlip(RouteContext& ctx);

// ReportRoutes.cpp
void HandleReportPreview(RouteContext& ctx);
void HandleExportReports(RouteContext& ctx);

}  // namespace orvela::api
