// Statement routes: the M-Pesa statement template, the import of pasted statement text (saved
// first to a file in the exports folder) and the hand resolution of one suspense line.
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "api/LedgerRoutes.h"
#include "api/RequestMembers.h"
#include "api/RouteReply.h"
#include "ledger/StatementCsv.h"

namespace orvela::api {

namespace {

// Each line ended by CR LF, replacing any earlier file; throws when the file cannot be written.
void WriteStatementText(const std::string& path, const std::string& text) {
  namespace fs = std::filesystem;
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const std::string& line : statement::SplitLines(text)) out << line << "\r\n";
  out.flush();
  if (!out) throw std::runtime_error("Cannot write the statement file: " + path);
}

}  // namespace

void HandleCsvTemplate(RouteContext& ctx) {
  std::string path = ctx.appDir + "exports/mpesa_statement_template.csv";
  OrvelaDB::WriteStatementTemplate(path);
  ctx.response["ok"] = true;
  ctx.response["csvPath"] = path;
  // The same text for the browser to save, so a phone gets the template too.
  ctx.response["csvText"] = std::string(statement::kTemplateHeader) + "\r\n";
}

void HandleReconcileCsv(RouteContext& ctx) {
  std::string path = ctx.appDir + "exports/uploaded_statement.csv";
  WriteStatementText(path, ReadText(*ctx.request, "csvText", ""));
  auto imported = ctx.store.ImportStatement(path);
  if (!imported) return Refuse(ctx, imported.result);
  ctx.response["ok"] = true;
  ctx.response["matched"] = imported.value.matched;
  ctx.response["suspense"] = imported.value.suspense;
  ctx.response["dupes"] = imported.value.dupes;
  ctx.response["refused"] = imported.value.refused;
  nlohmann::ordered_json refusedLines = nlohmann::ordered_json::array();
  for (const RefusedLine& line : imported.value.refusedLines)
    refusedLines.push_back({{"line", line.line}, {"reason", line.reason}});
  ctx.response["refusedLines"] = std::move(refusedLines);
}

void HandleResolveSuspense(RouteContext& ctx) {
  const Json& r = *ctx.request;
  ChurchSettings settings = ctx.store.LoadSettings();
  int32_t fundSlot = ReadInt(r, "fundSlot", 1);
  int32_t memberId = ReadInt(r, "memberID", 1);
  int32_t suspenseId = ReadInt(r, "suspenseID", 0);
  auto resolved = ctx.store.ResolveSuspense(suspenseId, memberId, fundSlot);
  if (!resolved) return Refuse(ctx, resolved.result);
  ctx.response["ok"] = true;
  ctx.response["receiptNo"] = resolved.value.receiptNo;
  ctx.response["giverName"] = resolved.value.giverName;
  AddReceiptDocuments(ctx.response, resolved.value, settings);
}

}  // namespace orvela::api
