// The dashboard's giving figures computed from scratch, straight from every receipt row, to hold
// the store's figures (read through its running totals) against: all-time and for a period, the
// funds and ways of paying, giving by week and month, each member's and each group's giving.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ledger/FundFlows.h"
#include "ledger/OrvelaDB.h"
#include "ledger/Period.h"
#include "ledger/ReportReads.h"
#include "ledger/SqlKeys.h"
#include "ledger/StateReads.h"

namespace orvela::test {

struct ScratchTotals {
  int64_t receipts = 0;
  std::vector<double> kes;  // total, five funds, M-Pesa, cash envelope, other ways
};

inline ScratchTotals ScratchReceiptTotals(sqlite3* connection, const Period& period) {
  sql::Params params;
  std::string inPeriod = PeriodClause(period, params);
  sql::Statement q(connection,
                   "SELECT COUNT(*), TOTAL(total_kes), TOTAL(tithe_kes), TOTAL(offering_kes), TOTAL(harambee_kes), "
                   "TOTAL(welfare_kes), TOTAL(thanksgiving_kes), "
                   "TOTAL(CASE WHEN " ORVELA_MODE_KEY "='mpesa' THEN total_kes ELSE 0 END), "
                   "TOTAL(CASE WHEN " ORVELA_MODE_KEY "='cashenvelope' THEN total_kes ELSE 0 END), "
                   "TOTAL(CASE WHEN " ORVELA_MODE_KEY " NOT IN ('mpesa','cashenvelope') THEN total_kes ELSE 0 END) "
                   "FROM receipts WHERE voided_at = ''" + inPeriod + ";");
  q.Bind(params);
  ScratchTotals totals;
  if (!q.Step()) return totals;
  totals.receipts = q.Int(0);
  for (int column = 1; column <= 9; ++column) totals.kes.push_back(q.Double(column));
  return totals;
}

// "first day|count|total" per week or month (periodStart: SQL over the gift's day), oldest first.
inline std::vector<std::string> ScratchGivingBy(sqlite3* connection, const std::string& periodStart) {
  sql::Statement q(connection, "SELECT " + periodStart +
                                            " AS first_day, COUNT(*), ROUND(TOTAL(total_kes), 2) FROM receipts "
                                            "WHERE voided_at = '' GROUP BY first_day ORDER BY first_day;");
  std::vector<std::string> rows;
  while (q.Step()) rows.push_back(q.Text(0) + "|" + q.Text(1) + "|" + std::to_string(q.Double(2)));
  return rows;
}

inline std::vector<std::string> Rows(const std::vector<GivingPeriod>& periods) {
  std::vector<std::string> rows;
  for (const GivingPeriod& p : periods)
    rows.push_back(p.firstDay + "|" + std::to_string(p.receipts) + "|" + std::to_string(p.totalKes));
  return rows;
}

// Live giving per key (a member's or a group's id) from the query's two columns.
inline std::map<int64_t, double> ScratchGivingPer(sqlite3* connection, const std::string& sql) {
  sql::Statement q(connection, sql);
  std::map<int64_t, double> giving;
  while (q.Step()) giving[q.Int(0)] = q.Double(1);
  return giving;
}

// Each listed row's giving (idAndTotal gives its key and amount) against the scratch figure; the
// list holds every key the scratch query does.
template <class Row, class IdAndTotal>
void ExpectGivingPer(const std::vector<Row>& rows, std::map<int64_t, double> scratch, IdAndTotal&& idAndTotal,
                     const std::string& what) {
  EXPECT_EQ(rows.size(), scratch.size()) << what;
  for (const Row& row : rows) {
    auto [id, total] = idAndTotal(row);
    EXPECT_NEAR(total, scratch[id], 0.005) << what << " " << id;
  }
}

inline void ExpectTotalsMatch(const DashboardFigures& f, const ScratchTotals& s, const std::string& what) {
  ASSERT_EQ(s.kes.size(), 9u);
  EXPECT_EQ(f.receiptCount, s.receipts) << what;
  const double shown[] = {f.total, f.tithe, f.offering, f.harambee, f.welfare,
                          f.thanksgiving, f.mpesa, f.cash, f.bankOther};
  for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(shown[i], s.kes[i], 0.005) << what << ", figure " << i;
}

// Every giving figure the dashboard and the summary show, against the receipts themselves.
inline void ExpectFiguresFromScratch(OrvelaDB& db, const Period& period, const std::string& what) {
  sqlite3* connection = db.Handle();
  ExpectTotalsMatch(db.LoadDashboardFigures(), ScratchReceiptTotals(connection, Period{}), what + " (all dates)");
  ExpectTotalsMatch(db.LoadDashboardFigures(period), ScratchReceiptTotals(connection, period), what + " (period)");

  FundBalances balances = ReadFundBalances(db);
  ScratchTotals all = ScratchReceiptTotals(connection, Period{});
  for (int slot = 0; slot < FundAmounts::kCount; ++slot)
    EXPECT_NEAR(balances.in[slot], all.kes[static_cast<size_t>(slot) + 1], 0.005) << what << ", fund " << slot;

  EXPECT_EQ(Rows(ReadGivingByWeek(db)), ScratchGivingBy(connection, "DATE(" + GiftDaySql() + ", '-6 days', 'weekday 1')"))
      << what;
  EXPECT_EQ(Rows(ReadGivingByMonth(db)), ScratchGivingBy(connection, "SUBSTR(" + GiftDaySql() + ", 1, 7) || '-01'"))
      << what;

  ExpectGivingPer(ReadMemberList(db), ScratchGivingPer(connection,
                                                      "SELECT m.id, TOTAL(r.total_kes) FROM members m LEFT JOIN "
                                                      "receipts r ON r.member_id = m.id AND r.voided_at = '' WHERE "
                                                      "m.merged_into IS NULL GROUP BY m.id;"),
                  [](const MemberRow& m) { return std::make_pair(m.id, m.lifetimeKes); }, what + ", members");
  ExpectGivingPer(ReadGroupList(db), ScratchGivingPer(connection,
                                                      "SELECT d.id, TOTAL(r.total_kes) FROM districts d LEFT JOIN "
                                                      "members m ON m.district_id = d.id AND m.merged_into IS NULL "
                                                      "LEFT JOIN receipts r ON r.member_id = m.id AND r.voided_at = '' "
                                                      "GROUP BY d.id;"),
                  [](const GroupRow& g) { return std::make_pair(g.id, g.totalKes); }, what + ", groups");

  // The summary report the dashboard shows: its figures, and its groups (merged members included).
  ReportValues summary = ReadReport(db, ReportKind::Summary, 0, Period{});
  ExpectTotalsMatch(summary.figures, all, what + " (summary)");
  double groupsTotal = 0;
  for (const GroupRow& g : summary.groups) groupsTotal += g.totalKes;
  sql::Statement members(connection, "SELECT TOTAL(r.total_kes) FROM receipts r JOIN members m ON m.id = r.member_id "
                                     "WHERE r.voided_at = '';");
  ASSERT_TRUE(members.Step());
  EXPECT_NEAR(groupsTotal, members.Double(0), 0.005) << what << " (summary groups)";
}

}  // namespace orvela::test
