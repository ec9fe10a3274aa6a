// What each report document shows, read from the ledger as plain values: the settings, the
// headline figures and the rows of the chosen kind. The documents render these and nothing else,
// so a report can be built (and tested) from values alone.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "ledger/ChurchSettings.h"
#include "ledger/DashboardFigures.h"
#include "ledger/FundFlows.h"
#include "ledger/LedgerRows.h"
#include "ledger/Period.h"
#include "ledger/ReceiptRecord.h"

namespace orvela {

enum class ReportKind { Register, Pledges, MemberStatement, Certificate, Summary };

// "register", "pledges", "member" and "certificate" name their reports; any other text asks for
// the financial summary.
inline ReportKind ReportKindFromText(const std::string& kind) {
  if (kind == "register") return ReportKind::Register;
  if (kind == "pledges") return ReportKind::Pledges;
  if (kind == "member") return ReportKind::MemberStatement;
  if (kind == "certificate") return ReportKind::Certificate;
  return ReportKind::Summary;
}

struct ReportValues {
  ReportKind kind = ReportKind::Summary;
  int memberId = 1;  // the member reported on; never below 1
  Period period;     // the days reported on (every date when not chosen); the heading names it
  ChurchSettings settings;
  DashboardFigures figures;
  // Only what the kind shows is read; the rest stays empty.
  std::vector<ReceiptRecord> receipts;   // register: every receipt of the period; member, certificate: the
                                         // member's live receipts of the period (oldest first)
  std::optional<MemberIdentity> member;  // member, certificate: nothing when no such member
  std::string campaignTitle;             // pledges: the active campaign, "None" without one
  std::vector<PledgeRow> pledges;        // pledges: the active campaign's, most paid first
  std::vector<GroupRow> groups;          // summary: every group with its giving in the period, most first
  FundBalances balances;                 // summary: each fund's gifts in and money out
  std::vector<GivingPeriod> givingByWeek;   // summary: oldest first
  std::vector<GivingPeriod> givingByMonth;  // summary: oldest first
};

// The register as the CSV export writes it.
struct RegisterExport {
  ChurchSettings settings;
  std::vector<ReceiptRecord> receipts;  // newest first
};

}  // namespace orvela
