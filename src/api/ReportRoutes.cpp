// Routes for report previews and exports: each reads the report's values from the ledger, renders
// them, and for an export writes the files. The report is built from the kind as the interface
// sent it; only the export's file name is made safe.
#include <stdexcept>

#include "api/LedgerRoutes.h"
#include "api/RequestMembers.h"
#include "api/RouteReply.h"
#include "documents/ReportDocuments.h"
#include "documents/ReportExports.h"
#include "ledger/ReportReads.h"

namespace orvela::api {

std::string RenderReport(OrvelaDB& store, const std::string& kind, int memberId) {
  return receipt::ReportHtml(ReadReport(store, ReportKindFromText(kind), memberId));
}

void HandleReportPreview(RouteContext& ctx) {
  const Json& r = *ctx.request;
  std::string kind = ReadText(r, "kind", "summary");
  int32_t memberId = ReadInt(r, "memberID", 1);
  ctx.response["ok"] = true;
  ctx.response["reportHTML"] = RenderReport(ctx.store, kind, memberId);
}

void HandleExportReports(RouteContext& ctx) {
  const Json& r = *ctx.request;
  std::string kind = ReadText(r, "kind", "summary");
  int32_t memberId = ReadInt(r, "memberID", 1);
  // Only the file name is made safe (it can never leave exports/); the report is built from the
  // kind as received.
  std::string htmlPath = ctx.appDir + receipt::ExportReportFileName(kind);
  std::string csvPath = ctx.appDir + receipt::ExportRegisterFileName();
  // A file that was not written must not be reported as exported.
  if (!receipt::ExportReportHtml(RenderReport(ctx.store, kind, memberId), htmlPath)) throw std::runtime_error("Could not write " + htmlPath);
  RegisterExport registerValues = ReadRegisterExport(ctx.store);
  if (!receipt::ExportRegisterCsv(registerValues, csvPath)) throw std::runtime_error("Could not write " + csvPath);
  ctx.response["ok"] = true;
  ctx.response["htmlPath"] = htmlPath;
  ctx.response["csvPath"] = csvPath;
  // The register's text for the browser to save as well (a phone has no exports folder).
  ctx.response["registerCSV"] = receipt::RegisterCsv(registerValues);
}

}  // namespace orvela::api
