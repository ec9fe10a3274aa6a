// Money out, fund balances and giving over time, each checked against sums made here from the
// same receipts and payouts the test puts in.
#include <gtest/gtest.h>

#include <map>

#include "ledger/FundFlows.h"
#include "ledger/OrvelaDB.h"
#include "support/LedgerSeed.h"
#include "support/TempDir.h"

namespace orvela {
namespace {

// The seeding and the expected sums both read these rows, so an edited gift changes the two
// together.
struct GiftRow {
  const char* day;  // the day the gift was made
  // Slot 3 is the fund that payouts come from: the balance test expects money out there and zero
  // in the other four.
  std::array<double, 5> funds;
  bool voided;
  const char* paidAt;  // the payment's own time when imported, else ""
};

// Mondays: 2026-02-23, 2026-03-02, 2026-03-09, 2026-03-30.
const GiftRow kGifts[] = {
    {"2026-02-25", {1000, 200, 0, 0, 0}, false, ""},
    {"2026-03-01", {0, 300, 0, 150, 0}, false, ""},  // a Sunday: the week of Monday 2026-02-23
    {"2026-03-02", {500, 0, 2500, 0, 50}, false, ""},
    {"2026-03-08", {0, 0, 0, 700, 0}, true, ""},  // voided: counts nowhere
    {"2026-03-08", {250.5, 0, 0, 0, 0}, false, ""},
    {"2026-04-01", {0, 120, 0, 40, 0}, false, "2026-03-31 21:10:00"},  // recorded in April, paid in March
    {"2026-04-05", {0, 0, 0, 300, 1000}, false, ""},
};

struct PayoutRow {
  const char* day;
  double amount;
};

const PayoutRow kPayouts[] = {{"2026-02-27", 100}, {"2026-03-05", 250}, {"2026-04-02", 90.25}};

class FundFlowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int n = 0;
    for (const GiftRow& g : kGifts) {
      test::SeedReceipt r;
      r.funds = g.funds;
      r.createdAt = std::string(g.day) + " 10:00:00";
      r.paidAt = g.paidAt;
      // Voided gifts use up a number too. With one digit appended, the four-digit form holds for
      // up to nine gifts.
      r.receiptNo = "RCT-2026-000" + std::to_string(++n);
      seed_.Receipt(r);
      if (g.voided) seed_.Void(r.receiptNo);
    }
    for (const PayoutRow& p : kPayouts) seed_.Welfare(p.day, "Family in need", p.amount);
  }

  // A payment time, when there is one, wins over the day of recording: the gift recorded on
  // 2026-04-01 but paid at 2026-03-31 21:10:00 belongs to 2026-03-31.
  static std::string GiftDay(const GiftRow& g) { return std::string(*g.paidAt ? g.paidAt : g.day).substr(0, 10); }
  // Both ends count as inside and an empty end is open. Comparing text is enough because
  // yyyy-mm-dd sorts in date order.
  static bool Within(const std::string& day, const IsoDateRange& range) {
    return (range.from.empty() || day >= range.from) && (range.to.empty() || day <= range.to);
  }

  // The order matters: the database lives in the folder and the seeder writes through the
  // database. Destruction runs the other way, so the folder goes last.
  test::TempDir dir_;
  OrvelaDB db_{dir_.Dir() + "data/orvela_vinto.sqlite3"};
  test::LedgerSeed seed_{db_};
};

TEST_F(FundFlowsTest, BalancesAreGiftsInLessMoneyOutForEveryRange) {
  // The single day 2026-03-31 holds just the gift paid that day, 120 and 40, and the range from
  // 2027 must give zeros.
  const IsoDateRange ranges[] = {{}, {"2026-03-01", "2026-03-31"}, {"2026-03-02", ""}, {"", "2026-02-28"},
                                 {"2026-03-31", "2026-03-31"}, {"2027-01-01", ""}};
  for (const IsoDateRange& range : ranges) {
    FundAmounts in;
    double out = 0;
    for (const GiftRow& g : kGifts)
      if (!g.voided && Within(GiftDay(g), range))
        for (int i = 0; i < FundAmounts::kCount; ++i) in[i] += g.funds[static_cast<size_t>(i)];
    for (const PayoutRow& p : kPayouts)
      if (Within(p.day, range)) out += p.amount;

    FundBalances b = ReadFundBalances(db_, range);
    const std::string label = range.from + ".." + range.to;
    for (int i = 0; i < FundAmounts::kCount; ++i) {
      EXPECT_DOUBLE_EQ(b.in[i], in[i]) << label << " fund " << i;
      EXPECT_DOUBLE_EQ(b.out[i], i == 3 ? out : 0) << label << " fund " << i;
      // A balance may go below zero: in March slot 3 takes in 150 + 40 = 190, the voided 700 left
      // out, and pays out 250, leaving -60.
      EXPECT_DOUBLE_EQ(b.Balance()[i], in[i] - (i == 3 ? out : 0)) << label << " fund " << i;
    }
    EXPECT_DOUBLE_EQ(b.MoneyOut(), out) << label;
  }
}

TEST_F(FundFlowsTest, GivingWeekByWeekAndMonthByMonth) {
  std::map<std::string, std::pair<int64_t, double>> weeks = {
      {"2026-02-23", {}}, {"2026-03-02", {}}, {"2026-03-30", {}}};
  std::map<std::string, std::pair<int64_t, double>> months;
  // Written out by hand, so the expected weeks do not rest on date arithmetic. The keys are what
  // GiftDay returns, and at() throws for a day not listed, so a gift on a new day needs its Monday
  // here.
  const std::map<std::string, std::string> mondayOf = {{"2026-02-25", "2026-02-23"}, {"2026-03-01", "2026-02-23"},
                                                       {"2026-03-02", "2026-03-02"}, {"2026-03-08", "2026-03-02"},
                                                       {"2026-03-31", "2026-03-30"}, {"2026-04-05", "2026-03-30"}};
  for (const GiftRow& g : kGifts) {
    if (g.voided) continue;
    double total = 0;
    for (double f : g.funds) total += f;
    auto& week = weeks[mondayOf.at(GiftDay(g))];
    ++week.first;
    week.second += total;
    auto& month = months[GiftDay(g).substr(0, 7) + "-01"];
    ++month.first;
    month.second += total;
  }
  // The map walks its keys in ascending order, so periods must come oldest first. The size check
  // leaves the lambda before the iterator could run past the end; the test itself goes on.
  auto compare = [](const std::vector<GivingPeriod>& got, const std::map<std::string, std::pair<int64_t, double>>& want) {
    ASSERT_EQ(got.size(), want.size());
    auto it = want.begin();
    for (const GivingPeriod& p : got) {
      EXPECT_EQ(p.firstDay, it->first);
      EXPECT_EQ(p.receipts, it->second.first) << p.firstDay;
      EXPECT_DOUBLE_EQ(p.totalKes, it->second.second) << p.firstDay;
      ++it;
    }
  };
  compare(ReadGivingByWeek(db_), weeks);
  compare(ReadGivingByMonth(db_), months);
  // A range keeps only its own days.
  std::vector<GivingPeriod> march = ReadGivingByMonth(db_, {"2026-03-01", "2026-03-31"});
  // March adds up to 450 + 3050 + 250.5 + 160 = 3910.5, the last being the gift recorded in April.
  ASSERT_EQ(march.size(), 1u);
  EXPECT_EQ(march[0].firstDay, "2026-03-01");
  EXPECT_DOUBLE_EQ(march[0].totalKes, months["2026-03-01"].second);
}

}  // namespace
}  // namespace orvela
