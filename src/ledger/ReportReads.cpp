/*
 * Reads what a report document shows into one ReportValues, and the whole register for the export.
 * ReadReport sets the kind, member and period, loads settings and figures, then hands over to
 * ReadKindRows, which fills only the fields that kind needs. PeriodClause supplies the date
 * condition as SQL text and takes the params the query then runs with, so the two go to ReadRows
 * together. ReadAnnualStatements first finds a year's givers, then calls ReadReport for each.
 */
#include "ledger/ReportReads.h"

#include "ledger/FundFlows.h"
#include "ledger/OrvelaDB.h"
#include "ledger/RowReaders.h"
#include "ledger/RunningTotals.h"

namespace orvela {
namespace {

sql::Params MemberParam(int memberId) { return {{":id", static_cast<int64_t>(memberId)}}; }

// Every receipt of the period, voided ones too (the register shows them marked).
std::vector<ReceiptRecord> AllReceiptsOldestFirst(OrvelaDB& db, const Period& period) {
  sql::Params params;
  std::string inPeriod = PeriodClause(period, params);
  // The 1=1 gives the period's condition a WHERE to extend, as there is no other filter here.
  return ReadRows(db, "SELECT * FROM receipts WHERE 1=1" + inPeriod + " ORDER BY id ASC;", params, ReceiptFromRow);
}

// Every live receipt of the member in the period (voided ones are no giving).
std::vector<ReceiptRecord> MemberReceipts(OrvelaDB& db, int memberId, const Period& period) {
  sql::Params params = MemberParam(memberId);
  std::string inPeriod = PeriodClause(period, params);
  return ReadRows(db, "SELECT * FROM receipts WHERE member_id=:id AND voided_at=''" + inPeriod + " ORDER BY id ASC;",
                  params, ReceiptFromRow);
}

std::optional<MemberIdentity> ReadMemberIdentity(OrvelaDB& db, int memberId) {
  // The inner join means a member whose district_id matches no district gives no row either, and
  // so reads as no such member.
  auto q = db.OpenQuery(
      "SELECT m.member_code, m.full_name, m.phone_norm, d.name AS dname FROM members m "
      "JOIN districts d ON d.id=m.district_id WHERE m.id=:id;",
      MemberParam(memberId));
  if (q->Eof()) return std::nullopt;
  return MemberIdentity{q->Text("full_name"), q->Text("member_code"), q->Text("phone_norm"), q->Text("dname")};
}

// Pledges of members merged into another are left out, and without an active campaign the list is
// empty.
std::vector<PledgeRow> ActivePledges(OrvelaDB& db) {
  return ReadRows(db,
                  "SELECT m.member_code, m.full_name, d.name AS dname, p.pledged_kes, p.paid_kes FROM pledges p "
                  "JOIN campaigns c ON c.id=p.campaign_id AND c.active=1 JOIN members m ON m.id=p.member_id AND m.merged_into IS NULL "
                  "JOIN districts d ON d.id=m.district_id ORDER BY p.paid_kes DESC;",
                  [](const Query& q) { return PledgeFromRow(q, "dname"); });
}

GroupRow GroupTotalFromRow(const Query& q) {
  GroupRow row;
  row.name = q.Text("name");
  row.leader = q.Text("leader_name");
  row.totalKes = q.Double("tot");
  return row;
}

// Every date: the members' running totals; a chosen period: its live receipts.
std::vector<GroupRow> GroupTotals(OrvelaDB& db, const Period& period) {
  // The running totals hold one sum per member and no dates, so they can answer only for every
  // date. They are whole cents, which KesSums turns into KES: members at 12000 and 550 give their
  // group 125.5.
  if (period.AllDates())
    return ReadRows(db,
                    "SELECT d.name, d.leader_name, " + KesSums({{"t.total_cents", "tot"}}) +
                        " FROM districts d LEFT JOIN members m ON m.district_id=d.id "
                        "LEFT JOIN member_gift_totals t ON t.member_id=m.id "
                        "GROUP BY d.id, d.name, d.leader_name ORDER BY tot DESC;",
                    GroupTotalFromRow);
  sql::Params params;
  // The voided and period conditions belong to the receipts' LEFT JOIN. In a WHERE they would drop
  // a group without a matching receipt, as its r columns are NULL; here it stays, and COALESCE
  // makes its total 0.
  std::string inPeriod = PeriodClause(period, params, "r.");
  return ReadRows(db,
                  "SELECT d.name, d.leader_name, COALESCE(SUM(r.total_kes),0) AS tot FROM districts d "
                  "LEFT JOIN members m ON m.district_id=d.id LEFT JOIN receipts r ON r.member_id=m.id AND r.voided_at=''" +
                      inPeriod + " GROUP BY d.id, d.name, d.leader_name ORDER BY tot DESC;",
                  params, GroupTotalFromRow);
}

void ReadKindRows(OrvelaDB& db, ReportValues& values) {
  switch (values.kind) {
    case ReportKind::Register:
      values.receipts = AllReceiptsOldestFirst(db, values.period);
      break;
    case ReportKind::Pledges:
      db.ActiveCampaign(values.campaignTitle);
      values.pledges = ActivePledges(db);
      break;
    case ReportKind::MemberStatement:
    case ReportKind::Certificate:
      // An empty identity does not stop the read: the receipts are still looked up by the same id.
      values.member = ReadMemberIdentity(db, values.memberId);
      values.receipts = MemberReceipts(db, values.memberId, values.period);
      break;
    case ReportKind::Summary:
      values.groups = GroupTotals(db, values.period);
      values.balances = ReadFundBalances(db, PeriodRange(values.period));
      values.givingByWeek = ReadGivingByWeek(db, PeriodRange(values.period));
      values.givingByMonth = ReadGivingByMonth(db, PeriodRange(values.period));
      break;
  }
}

}  // namespace

ReportValues ReadReport(OrvelaDB& db, ReportKind kind, int memberId, const Period& period) {
  ReportValues values;
  values.kind = kind;
  values.memberId = memberId < 1 ? 1 : memberId;
  values.period = period;
  values.settings = db.LoadSettings();
  values.figures = db.LoadDashboardFigures(period);
  // Runs after the fields above are set, because it takes the kind, the period and the raised
  // memberId from values.
  ReadKindRows(db, values);
  return values;
}

std::vector<ReportValues> ReadAnnualStatements(OrvelaDB& db, const Period& year) {
  sql::Params params;
  std::string inPeriod = PeriodClause(year, params, "r.");
  // DISTINCT folds a giver's receipts into one row, so three gifts in the year still make one
  // statement.
  std::vector<int64_t> givers = ReadRows(db,
                                         "SELECT DISTINCT m.id, m.member_code FROM members m JOIN receipts r ON "
                                         "r.member_id=m.id AND r.voided_at=''" + inPeriod + " ORDER BY m.member_code;",
                                         params, [](const Query& q) { return q.Int("id"); });
  std::vector<ReportValues> statements;
  for (int64_t id : givers)
    statements.push_back(ReadReport(db, ReportKind::MemberStatement, static_cast<int>(id), year));
  return statements;
}

RegisterExport ReadRegisterExport(OrvelaDB& db) {
  return {db.LoadSettings(), ReadRows(db, "SELECT * FROM receipts ORDER BY id DESC;", ReceiptFromRow)};
}

}  // namespace orvela
