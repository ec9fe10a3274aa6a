// Routes for report previews and exports. The report is built from the kind as the interface sent
// it; only the export's file name is made safe.
#include <stdexcept>

#include "api/LedgerRoutes.h"
#include "api/RequestMembers.h"
#include "documents/ReceiptFormatter.h"

namespace orvela::api {

void ReportPreviewRoute(RouteContext& ctx) {
  const Json& r = *ctx.request;
  std::string kind = ReadText(r, "kind", "summary");
  int32_t memberId = ReadInt(r, "memberID", 1);
  ctx.response["ok"] = true;
  ctx.response["reportHTML"] = TReceiptFormatter::ReportHtml(ctx.store, kind, memberId);
}

void ExportReportsRoute(RouteContext& ctx) {
  const Json& r = *ctx.request;
  std::string kind = ReadText(r, "kind", "summary");
  int32_t memberId = ReadInt(r, "memberID", 1);
  // Only the file name is made safe (it can never leave exports/); the report is built from the
  // kind as received.
  std::string htmlPath = ctx.appDir + TReceiptFormatter::ExportReportFileName(kind);
  std::string csvPath = ctx.appDir + TReceiptFormatter::ExportRegisterFileName();
  // A file that was not written must not be reported as exported.
  if (!TReceiptFormatter::ExportReportHtml(ctx.store, kind, htmlPath, memberId))
    throw std::runtime_error("Could not write " + htmlPath);
  if (!TReceiptFormatter::ExportRegisterCsv(ctx.store, csvPath)) throw std::runtime_error("Could not write " + csvPath);
  ctx.response["ok"] = true;
  ctx.response["htmlPath"] = htmlPath;
  ctx.response["csvPath"] = csvPath;
}

}  // namespace orvela::api
