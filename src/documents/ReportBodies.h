// The pieces the report documents share: what every body is rendered from, the member a
// statement or certificate is for, and the document date with fixed English month names.
// Internal to the documents folder; callers use receipt::ReportHtml.
#pragma once
#include <ctime>
#include <string>

#include "ledger/ReportValues.h"

namespace orvela::receipt {

struct ReportContext {
  const ReportValues& values;
  const ChurchSettings& settings;
  const DashboardFigures& figures;
  std::string brand;  // escaped brand colour
};

// The member reported on, or placeholders ("No Member Registered Yet", dashes) when the ledger
// has no such member.
MemberIdentity ShownMember(const ReportValues& values);

// The year a statement or certificate is for: the chosen period's first year, else this year.
std::string ReportYear(const ReportValues& values);

// "08 Mar 2026 10:15": two-digit day, English three-letter month, year, 24-hour time.
std::string ReportDateTime(const std::tm& when);

// The small monospace line under the payment mode holding the escaped confirmation code, or
// nothing when there is none.
std::string ReferenceLine(const std::string& txRef);

struct DocumentHeading {
  std::string documentNo;
  std::string title;       // HTML, escaped by the caller
  std::string periodLine;  // plain text: the days the document covers
};

// The common A4 frame around a body: header with the document number, title bar with the period,
// and the sign-off grid with the seal.
std::string FramedDocument(const ChurchSettings& settings, const DocumentHeading& heading, const std::string& body);

std::string RegisterBody(const ReportContext& ctx);
std::string PledgesBody(const ReportContext& ctx);
std::string MemberStatementBody(const ReportContext& ctx);
std::string CertificateBody(const ReportContext& ctx);
std::string FinancialSummaryBody(const ReportContext& ctx);

}  // namespace orvela::receipt
