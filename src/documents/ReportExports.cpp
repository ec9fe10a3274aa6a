#include "documents/ReportExports.h"

#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "documents/PrintStyle.h"
#include "platform/Platform.h"

namespace orvela::receipt {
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

// A field written as it is when it can be, quoted when it holds a separator, a quote or a line
// break (a line break typed into a payment mode or code would otherwise split the row).
std::string CsvField(const std::string& text) {
  return text.find_first_of(",\"\r\n") == std::string::npos ? text : Quoted(text);
}

// "VOID: reason" for a voided receipt, blank for a live one.
std::string RegisterStatus(const ReceiptRecord& receipt) {
  if (!receipt.Voided()) return {};
  return receipt.voidReason.empty() ? "VOID" : "VOID: " + receipt.voidReason;
}

}  // namespace

std::string ExportReportFileName(const std::string& kind) {
  std::string safe = kind;
  for (char& c : safe) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!keep) c = '_';
  }
  return "exports/official_report_" + safe + ".html";
}

std::string ExportRegisterFileName() { return "exports/church_giving_register.csv"; }

std::string ReportPageHtml(const std::string& reportHtml) {
  return JoinCrLf({
      "<!doctype html><html><head><meta charset=\"utf-8\">",
      "<title>Official Church Financial Report</title>",
      std::string("<style>") + kA4PageStyle,
      std::string(kA4PrintStyle) + "</style>",
      "</head><body>" + reportHtml + "</body></html>",
  });
}

std::string RegisterCsv(const RegisterExport& values) {
  std::string header = "ReceiptNo,Date,MemberOrGiver,PaymentMethod,ConfirmationCode";
  for (const std::string* label : values.settings.FundLabels()) header += "," + Quoted(*label);
  // Status comes last so readers of the earlier columns keep working.
  std::vector<std::string> lines = {header + ",TotalKES,Status"};
  for (const ReceiptRecord& r : values.receipts) {
    const FundAmounts& f = r.funds;
    lines.push_back(fmt::format("{},{},{},{},{},{:.2f},{:.2f},{:.2f},{:.2f},{:.2f},{:.2f},{}", CsvField(r.receiptNo),
                                CsvField(r.createdAt), Quoted(r.giverName), CsvField(r.paymentMode), CsvField(r.txRef), f.tithe, f.offering, f.harambee,
                                f.welfare, f.thanksgiving, r.totalKes, CsvField(RegisterStatus(r))));
  }
  return JoinCrLf(lines);
}

bool ExportReportHtml(const std::string& reportHtml, const std::string& path) {
  WriteWhole(path, ReportPageHtml(reportHtml));
  return true;
}

bool ExportRegisterCsv(const RegisterExport& values, const std::string& path) {
  WriteWhole(path, RegisterCsv(values));
  return true;
}

}  // namespace orvela::receipt
