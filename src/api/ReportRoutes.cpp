// Routes for report previews and exports: each reads the report's values from the ledger for the
// chosen period, renders them, and for an export writes the files. The report is built from the
// kind as the interface sent it; only the export's file name is made safe.
#include <stdexcept>

#include "api/LedgerRoutes.h"
#include "api/RequestMembers.h"
#include "api/RouteReply.h"
#include "base/Codec.h"
#include "base/Text.h"
#include "documents/ReportDocuments.h"
#include "documents/ReportExports.h"
#include "ledger/ReportReads.h"

namespace orvela::api {

namespace {

constexpr const char* kAnnualStatements = "statements";

// Every member's statement for the year, one page each, as one document.
std::string RenderAnnualStatements(OrvelaDB& store, const Period& year) {
  std::string html;
  for (const ReportValues& statement : ReadAnnualStatements(store, year))
    html += "<div class=\"jr-page\" style=\"break-after:page;page-break-after:always\">" + receipt::ReportHtml(statement) +
            "</div>";
  if (html.empty())
    html = "<div class=\"jr-paper\" style=\"padding:24px;font-family:sans-serif\">No member gave in " +
           EscapeHtml(year.label) + ".</div>";
  return html;
}

// The period the request chooses ("period": range, month, year or fiscal, with "from", "to",
// "month" and "year"); the annual statements are always for a calendar year, this one unless named.
Outcome<Period> RequestedPeriod(OrvelaDB& store, const Json& r, const std::string& kind) {
  PeriodChoice choice;
  choice.kind = ReadText(r, "period", "");
  choice.from = ReadText(r, "from", "");
  choice.to = ReadText(r, "to", "");
  choice.month = ReadText(r, "month", "");
  choice.year = ReadInt(r, "year", 0);
  if (kind == kAnnualStatements) return YearPeriod(choice.year > 0 ? choice.year : std::stoi(NowLocal("%Y")));
  return ResolvePeriod(choice, store.LoadSettings().fiscalYearStartMonth);
}

// The report for the request, or a refusal of its period.
Outcome<std::string> ReportForRequest(RouteContext& ctx) {
  const Json& r = *ctx.request;
  std::string kind = ReadText(r, "kind", "summary");
  auto period = RequestedPeriod(ctx.store, r, kind);
  if (!period) return {period.result, {}};
  return {Result::Ok(), RenderReport(ctx.store, kind, ReadInt(r, "memberID", 1), period.value)};
}

}  // namespace

std::string RenderReport(OrvelaDB& store, const std::string& kind, int memberId, const Period& period) {
  if (kind == kAnnualStatements) return RenderAnnualStatements(store, period);
  return receipt::ReportHtml(ReadReport(store, ReportKindFromText(kind), memberId, period));
}

void HandleReportPreview(RouteContext& ctx) {
  auto report = ReportForRequest(ctx);
  if (!report) return Refuse(ctx, report.result);
  ctx.response["ok"] = true;
  ctx.response["reportHTML"] = report.value;
}

void HandleExportReports(RouteContext& ctx) {
  std::string kind = ReadText(*ctx.request, "kind", "summary");
  auto report = ReportForRequest(ctx);
  if (!report) return Refuse(ctx, report.result);
  // Only the file name is made safe (it can never leave exports/); the report is built from the
  // kind as received.
  std::string htmlPath = ctx.appDir + receipt::ExportReportFileName(kind);
  std::string csvPath = ctx.appDir + receipt::ExportRegisterFileName();
  // A file that was not written must not be reported as exported.
  if (!receipt::ExportReportHtml(report.value, htmlPath)) throw std::runtime_error("Could not write " + htmlPath);
  RegisterExport registerValues = ReadRegisterExport(ctx.store);
  if (!receipt::ExportRegisterCsv(registerValues, csvPath)) throw std::runtime_error("Could not write " + csvPath);
  ctx.response["ok"] = true;
  ctx.response["htmlPath"] = htmlPath;
  ctx.response["csvPath"] = csvPath;
  // The register's text for the browser to save as well (a phone has no exports folder).
  ctx.response["registerCSV"] = receipt::RegisterCsv(registerValues);
}

}  // namespace orvela::api
