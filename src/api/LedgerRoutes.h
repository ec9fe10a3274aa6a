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

// Handlers, grouped by the file that holds them.
// (handlers are declared here as their files land)

// SettingsRoutes.cpp
void PresetRoute(RouteContext& ctx);
void SettingsRoute(RouteContext& ctx);
void GroupRoute(RouteContext& ctx);
void MemberRoute(RouteContext& ctx);
void CampaignRoute(RouteContext& ctx);
void PledgeRoute(RouteContext& ctx);

// ReceiptRoutes.cpp
void ReceiptRoute(RouteContext& ctx);
void ReceiptViewRoute(RouteContext& ctx);

// StatementRoutes.cpp
void CsvTemplateRoute(RouteContext& ctx);
void ReconcileCsvRoute(RouteContext& ctx);
void ResolveSuspenseRoute(RouteContext& ctx);

// StateDocument.cpp
void StateRoute(RouteContext& ctx);

// RecordRoutes.cpp
void DispatchSmsRoute(RouteContext& ctx);
void AttendanceRoute(RouteContext& ctx);
void WelfareRoute(RouteContext& ctx);

// ReportRoutes.cpp
void ReportPreviewRoute(RouteContext& ctx);
void ExportReportsRoute(RouteContext& ctx);

}  // namespace orvela::api
