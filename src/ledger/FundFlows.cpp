#include "ledger/FundFlows.h"

#include "ledger/OrvelaDB.h"
#include "ledger/Period.h"
#include "ledger/RowReaders.h"
#include "ledger/SqlKeys.h"

namespace orvela {
namespace {

// Which fund each kind of money out is charged to: welfare payouts to the welfare fund.
constexpr int kWelfareSlot = 3;

FundAmounts ReadFundsIn(OrvelaDB& db, const IsoDateRange& range) {
  auto q = db.OpenQuery("SELECT COALESCE(SUM(tithe_kes),0) AS f1, COALESCE(SUM(offering_kes),0) AS f2, "
                        "COALESCE(SUM(harambee_kes),0) AS f3, COALESCE(SUM(welfare_kes),0) AS f4, "
                        "COALESCE(SUM(thanksgiving_kes),0) AS f5 FROM receipts WHERE voided_at = ''" +
                            RangeCondition(GiftDaySql(), range) + ";",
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

// Live receipts grouped by the first day of their period (periodStart: SQL over the gift's day).
std::vector<GivingPeriod> ReadGivingBy(OrvelaDB& db, const std::string& periodStart, const IsoDateRange& range) {
  return ReadRows(db,
                  "SELECT first_day, COUNT(*) AS cnt, COALESCE(SUM(total_kes),0) AS tot FROM (SELECT " + periodStart +
                      " AS first_day, total_kes FROM receipts WHERE voided_at = ''" +
                      RangeCondition(GiftDaySql(), range) + ") GROUP BY first_day ORDER BY first_day ASC;",
                  RangeParams(range),
                  [](const Query& q) { return GivingPeriod{q.Text("first_day"), q.Int("cnt"), q.Double("tot")}; });
}

}  // namespace

FundBalances ReadFundBalances(OrvelaDB& db, const IsoDateRange& range) {
  return {ReadFundsIn(db, range), ReadFundsOut(db, range)};
}

std::vector<GivingPeriod> ReadGivingByWeek(OrvelaDB& db, const IsoDateRange& range) {
  // The Monday on or before the day: six days back, then forward to the next Monday.
  return ReadGivingBy(db, "DATE(" + GiftDaySql() + ", '-6 days', 'weekday 1')", range);
}

std::vector<GivingPeriod> ReadGivingByMonth(OrvelaDB& db, const IsoDateRange& range) {
  return ReadGivingBy(db, "SUBSTR(" + GiftDaySql() + ", 1, 7) || '-01'", range);
}

}  // namespace orvela
