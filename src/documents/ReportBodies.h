// The pieces the report documents share: what every body is built from, the member lookup the
// statement and the certificate both use, and the document date with fixed English month names.
// Internal to the documents folder; callers use TReceiptFormatter::ReportHtml.
#pragma once
#include <ctime>
#include <string>

#include "ledger/ChurchSettings.h"
#include "ledger/DashboardFigures.h"

namespace orvela {

class OrvelaDB;

struct ReportContext {
  OrvelaDB& db;
  const ChurchSettings& settings;
  const DashboardFigures& figures;
  std::string brand;  // escaped brand colour
  int memberId = 1;   // already raised to at least 1
};

struct MemberIdentity {
  std::string name = "No Member Registered Yet";
  std::string code = "\xE2\x80\x94";  // em dash
  std::string phone = "\xE2\x80\x94";
  std::string district = "\xE2\x80\x94";
};

// The member with its group's name, or the placeholders above when no such member exists.
MemberIdentity LoadMemberIdentity(OrvelaDB& db, int memberId);

// "08 Mar 2026 10:15": two-digit day, English three-letter month, year, 24-hour time.
std::string ReportDateTime(const std::tm& when);

// The small monospace line under the payment mode holding the escaped confirmation code, or
// nothing when there is none.
std::string ReferenceLine(const std::string& txRef);

std::string RegisterBody(const ReportContext& ctx);
std::string PledgesBody(const ReportContext& ctx);
std::string MemberStatementBody(const ReportContext& ctx);
std::string CertificateBody(const ReportContext& ctx);
std::string FinancialSummaryBody(const ReportContext& ctx);

}  // namespace orvela
