// The files the export request writes into the exports folder: the chosen report as a printable
// A4 page and the whole receipts register as CSV. Each is built in memory and written in one
// piece, so a failure never leaves half a file behind.
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "documents/ReceiptFormatter.h"
#include "ledger/OrvelaDB.h"
#include "platform/Platform.h"

namespace orvela {
namespace {

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

void WriteWhole(const std::string& path, const std::string& text) {
  if (!platform::WriteFileAtomic(path, text)) throw std::runtime_error("Could not write the file " + path + ".");
}

// A quoted CSV field; a double quote inside is doubled so the field cannot end early.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string TReceiptFormatter::ExportReportFileName(const std::string& kind) {
  std::string safe = kind;
  for (char& c : safe) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!keep) c = '_';
  }
  return "exports/official_report_" + safe + ".html";
}

std::string TReceiptFormatter::ExportRegisterFileName() { return "exports/church_giving_register.csv"; }

bool TReceiptFormatter::ExportReportHtml(OrvelaDB& db, const std::string& kind, const std::string& path,
                                         int memberId) {
  std::vector<std::string> lines = {
      "<!doctype html><html><head><meta charset=\"utf-8\">",
      "<title>Official Church Financial Report</title>",
      "<style>@page{size:A4;margin:14mm}body{background:#f1f5f9;margin:0;padding:24px}",
      "@media print{body{background:#fff;padding:0}.jr-paper{box-shadow:none!important;border:none!important;"
      "max-width:100%!important}}</style>",
      "</head><body>" + ReportHtml(db, kind, memberId) + "</body></html>",
  };
  WriteWhole(path, JoinCrLf(lines));
  return true;
}

bool TReceiptFormatter::ExportRegisterCsv(OrvelaDB& db, const std::string& path) {
  ChurchSettings s = db.LoadSettings();
  std::vector<std::string> lines;
  lines.push_back("ReceiptNo,Date,MemberOrGiver,PaymentMethod,ConfirmationCode," + Quoted(s.fund1_label) + "," +
                  Quoted(s.fund2_label) + "," + Quoted(s.fund3_label) + "," + Quoted(s.fund4_label) + "," +
                  Quoted(s.fund5_label) + ",TotalKES");
  auto q = db.OpenQuery("SELECT * FROM receipts ORDER BY id DESC;");
  for (; !q->Eof(); q->Next()) {
    lines.push_back(fmt::format("{},{},{},{},{},{:.2f},{:.2f},{:.2f},{:.2f},{:.2f},{:.2f}", q->Text("receipt_no"),
                                q->Text("created_at"), Quoted(q->Text("giver_name")), q->Text("payment_mode"),
                                q->Text("tx_ref"), q->Double("tithe_kes"), q->Double("offering_kes"),
                                q->Double("harambee_kes"), q->Double("welfare_kes"), q->Double("thanksgiving_kes"),
                                q->Double("total_kes")));
  }
  q.reset();
  WriteWhole(path, JoinCrLf(lines));
  return true;
}

}  // namespace orvela
