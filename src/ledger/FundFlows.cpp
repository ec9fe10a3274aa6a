#include "ledger/FundFlows.h"

#include "ledger/OrvelaDB.h"
#include "ledger/RowReaders.h"
#include "ledger/RunningTotals.h"

namespace orvela {
namespace {

// Which fund each kind of money out is charged to: welfare payouts to the welfare fund.
constexpr int kWelfareSlot = 3;

FundAmounts ReadFundsIn(OrvelaDB& db, const IsoDateRange& range) {
  const std::string sums = KesSums({{"tithe_cents", "f1"},
                                     {"offering_cents", "f2"},
                                     {"harambee_cents", "f3"},
                                     {"welfare_cents", "f4"},
                                     {"thanksgiving_cents", "f5"}});
  auto q = db.OpenQuery("SELECT " + sums + " FROM gift_day_totals WHERE 1 = 1" + RangeCondition("gift_day", range) + ";",
                        RangeParams(range));
  FundAmounts in;
  if (q->Eof()) return in;
  for (int slot = 0; slot < FundAmounts::kCount; ++slot) in[slot] = q->Double("f" + std::to_string(slot + 1));
  return in;
}

FundAmounts ReadFundsOut(OrvelaDB& db, const IsoDateRange& range) {
  auto q = db.OpenQuery("SELECT COALESCE(SUM(amount_kes),0) AS paid FROM welfare_payouts WHERE 1 = 1" +
                            RangeCondition("SUBSTR(payout_date, 1, 10)", range) + ";",
                        RangeParams(range));
  FundAmounts out;
  out[kWelfareSlot] = q->Eof() ? 0 : q->Double("paid");
  return out;
}

// Live receipts grouped by the first day of their period (periodStart: SQL over gift_day), read
// from the running totals per gift day; a day whose receipts were all voided holds none.
std::vector<GivingPeriod> ReadGivingBy(OrvelaDB& db, const std::string& periodStart, const IsoDateRange& range) {
  return ReadRows(db,
                  "SELECT first_day, SUM(receipt_count) AS cnt, " + KesSums({{"total_cents", "tot"}}) +
                      " FROM (SELECT " + periodStart +
                      " AS first_day, receipt_count, total_cents FROM gift_day_totals WHERE receipt_count > 0" +
                      RangeCondition("gift_day", range) + ") GROUP BY first_day ORDER BY first_day ASC;",
                  RangeParams(range),
                  [](const Query& q) { return GivingPeriod{q.Text("first_day"), q.Int("cnt"), q.Double("tot")}; });
}

}  // namespace

FundBalances ReadFundBalances(OrvelaDB& db, const IsoDateRange& range) {
  return {ReadFundsIn(db, range), ReadFundsOut(db, range)};
}

std::vector<GivingPeriod> ReadGivingByWeek(OrvelaDB& db, const IsoDateRange& range) {
  // The Monday on or before the day: six days back, then forward to the next Monday.
  return ReadGivingBy(db, "DATE(gift_day, '-6 days', 'weekday 1')", range);
}

std::vector<GivingPeriod> ReadGivingByMonth(OrvelaDB& db, const IsoDateRange& range) {
  return ReadGivingBy(db, "SUBSTR(gift_day, 1, 7) || '-01'", range);
}

}  // namespace orvela
