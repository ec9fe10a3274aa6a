// Money in and money out per fund, and giving over time, for a range of days (all time when the
// range is empty). Gifts in are the live receipts' fund lines by the day the gift was made;
// money out is the welfare payouts, charged to the welfare fund, by their payout date. Voided
// receipts count nowhere. Query failures throw sql::Error.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ledger/FundAmounts.h"
#include "ledger/IsoDateRange.h"

namespace orvela {

class OrvelaDB;

struct FundBalances {
  FundAmounts in;   // gifts received into each fund
  FundAmounts out;  // money paid out of each fund

  double MoneyOut() const { return out.Total(); }
  FundAmounts Balance() const {
    FundAmounts balance = in;
    for (int i = 0; i < FundAmounts::kCount; ++i) balance[i] -= out[i];
    return balance;
  }
};

// Giving in one week (Monday to Sunday) or one calendar month.
struct GivingPeriod {
  std::string firstDay;  // "yyyy-mm-dd": the week's Monday or the month's first day
  int64_t receipts = 0;
  double totalKes = 0;
};

FundBalances ReadFundBalances(OrvelaDB& db, const IsoDateRange& range = {});
// Oldest first; only weeks and months with a gift in them.
std::vector<GivingPeriod> ReadGivingByWeek(OrvelaDB& db, const IsoDateRange& range = {});
std::vector<GivingPeriod> ReadGivingByMonth(OrvelaDB& db, const IsoDateRange& range = {});

}  // namespace orvela
