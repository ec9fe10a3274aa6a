// Any JSON body sent to the ledger routes that change or show data, one ledger kept for the
// whole run. A request may be refused, but never end in the server's error envelope: that is an
// exception, which the routes keep for what cannot be foreseen.
#include <iterator>

#include "FuzzInput.h"
#include "FuzzLedger.h"
#include "api/LedgerRoutes.h"

namespace {

// The routes that read their request object; the state, template and export routes take no
// request worth varying or write files at every call.
constexpr const char* kPaths[] = {
    "/api/preset",   "/api/settings", "/api/group",          "/api/receipt",          "/api/receipt-view",
    "/api/member",   "/api/campaign", "/api/pledge",         "/api/reconcile-csv",    "/api/resolve-suspense",
    "/api/report-preview",            "/api/attendance",     "/api/welfare"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static orvela::fuzz::FuzzLedger ledger("routes");
  orvela::fuzz::FuzzInput in(data, size);
  const char* path = kPaths[in.Byte() % std::size(kPaths)];
  const orvela::api::LedgerRoute* route = orvela::api::FindLedgerRoute(path);
  orvela::fuzz::Require(route && route->handler, "the route exists", path);

  nlohmann::json request = nlohmann::json::parse(in.Rest(), nullptr, false);
  bool hasObject = !request.is_discarded() && request.is_object();
  if (route->needsObject && !hasObject) return 0;  // answered "Unknown request." before any handler

  nlohmann::ordered_json response = nlohmann::ordered_json::object();
  std::string appDir = ledger.AppDir();
  orvela::api::RouteContext ctx{ledger.Store(), appDir, hasObject ? &request : nullptr, response};
  try {
    route->handler(ctx);
    response.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const std::exception& e) {
    orvela::fuzz::Broken(path, e.what());
  }
  return 0;
}
