// Search over HTTP, and money out with the fund balances in the dashboard and the summary.
#include <gtest/gtest.h>

#include "support/LedgerSeed.h"
#include "support/TestServer.h"

namespace orvela {
namespace {

using nlohmann::json;

// Drives the search and money routes through the same requests as the page, so the stored form of
// numbers, phones and totals is the server's own work and not that of seeded rows.
class SearchRoutesTest : public ::testing::Test {
 protected:
  // Records a gift through the API as the page does; the value is its receipt number.
  std::string Give(int64_t memberId, const char* mode, double tithe, double welfare) {
    json reply = srv_.Post("/api/receipt", json{{"memberID", memberId}, {"paymentMode", mode}, {"txRef", ""},
                                                {"tithe", tithe}, {"welfare", welfare}})
                     .Json();
    // EXPECT is used because gtest's ASSERT macros return without a value and so don't compile in
    // a function that returns a string.
    EXPECT_EQ(reply["ok"], true) << reply.dump();
    return reply["receiptNo"];
  }

  test::TestServer srv_;
};

TEST_F(SearchRoutesTest, ReceiptsByNumberAndPhoneAndMembersByPhoneOverHttp) {
  // The server starts with no members, so Mary gets id 1 and John gets id 2. The calls to Give
  // below rely on this order.
  ASSERT_EQ(srv_.Post("/api/member", json{{"name", "Mary Wanjiru"}, {"phone", "0712345678"}, {"districtID", 0}}).Json()["ok"], true);
  ASSERT_EQ(srv_.Post("/api/member", json{{"name", "John Otieno"}, {"phone", "0798765432"}, {"districtID", 0}}).Json()["ok"], true);
  std::string first = Give(1, "Cash Envelope", 100, 0);
  Give(2, "Cash Envelope", 200, 0);
  std::string lower = first;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

  // A receipt is found by its full number, by the same number in lower case, and by just the part
  // after the last hyphen. Each form must find this receipt and not the second one.
  for (const std::string& number : {first, lower, first.substr(first.rfind('-') + 1)}) {
    json found = srv_.Post("/api/receipt-search", json{{"number", number}}).Json();
    ASSERT_EQ(found["ok"], true) << found.dump();
    EXPECT_EQ(found["total"], 1) << number;
    ASSERT_EQ(found["receipts"].size(), 1u) << number;
    EXPECT_EQ(found["receipts"][0]["receiptNo"], first);
    EXPECT_EQ(found["receipts"][0]["voided"], false);
  }
  // John was stored with 0798765432, so the search must treat the local and the +254 form as the
  // same phone.
  json byPhone = srv_.Post("/api/receipt-search", json{{"phone", "+254798765432"}}).Json();
  ASSERT_EQ(byPhone["receipts"].size(), 1u);
  EXPECT_EQ(byPhone["receipts"][0]["giverName"], "John Otieno");

  json members = srv_.Post("/api/member-search", json{{"phone", "0712345678"}}).Json();
  ASSERT_EQ(members["ok"], true);
  EXPECT_EQ(members["total"], 1);
  EXPECT_EQ(members["pages"], 1);
  ASSERT_EQ(members["members"].size(), 1u);
  EXPECT_EQ(members["members"][0]["name"], "Mary Wanjiru");

  // There is no month 13. The search must be refused with a hint about the date format instead of
  // coming back as an empty result.
  json refused = srv_.Post("/api/receipt-search", json{{"from", "2026-13-01"}}).Json();
  EXPECT_EQ(refused["ok"], false);
  EXPECT_NE(refused["error"].get<std::string>().find("yyyy-mm-dd"), std::string::npos);
}

TEST_F(SearchRoutesTest, DashboardAndSummaryShowMoneyOutAndEachFundsBalance) {
  ASSERT_EQ(srv_.Post("/api/member", json{{"name", "Mary Wanjiru"}, {"phone", "0712345678"}, {"districtID", 0}}).Json()["ok"], true);
  const double gifts[][2] = {{1000, 500}, {0, 700}, {300, 0}};  // tithe, welfare
  const double payouts[] = {400, 250.5};
  // The expected figures are summed from the tables above: tithe 1000 + 0 + 300 = 1300, welfare
  // 500 + 700 + 0 = 1200, paid out 400 + 250.5 = 650.5.
  double tithe = 0, welfare = 0, paidOut = 0;
  for (const auto& g : gifts) {
    Give(1, "Cash Envelope", g[0], g[1]);
    tithe += g[0];
    welfare += g[1];
  }
  // The amount is large and odd on purpose: if a voided gift leaked into a total or into the
  // summary, it would stand out at once. It isn't added to the expected sums.
  std::string voided = Give(1, "Bank Transfer", 0, 9999);
  ASSERT_EQ(srv_.Post("/api/void-receipt", json{{"receiptNo", voided}, {"reason", "Typed twice"}}).Json()["ok"], true);
  for (double amount : payouts) {
    ASSERT_EQ(srv_.Post("/api/welfare", json{{"beneficiaryName", "Family in need"}, {"amount", amount}}).Json()["ok"], true);
    paidOut += amount;
  }

  json state = srv_.Get("/api/state").Json();
  EXPECT_DOUBLE_EQ(state["moneyOutKES"].get<double>(), paidOut);
  ASSERT_EQ(state["fundBalances"].size(), 5u);
  // Funds are addressed by position: index 0 is tithe and index 3 is welfare, so reordering them
  // on the server breaks these lines.
  const json& welfareFund = state["fundBalances"][3];
  EXPECT_DOUBLE_EQ(welfareFund["inKES"].get<double>(), welfare);
  EXPECT_DOUBLE_EQ(welfareFund["outKES"].get<double>(), paidOut);
  // Payouts come out of the welfare fund alone: 1200 - 650.5 leaves 549.5, while the tithe balance
  // below stays at the full 1300.
  EXPECT_DOUBLE_EQ(welfareFund["balanceKES"].get<double>(), welfare - paidOut);
  EXPECT_DOUBLE_EQ(state["fundBalances"][0]["balanceKES"].get<double>(), tithe);
  // Every gift was made today: one week and one month holding all live receipts.
  ASSERT_EQ(state["givingByWeek"].size(), 1u);
  // Four gifts were recorded, but the voided one isn't counted.
  EXPECT_EQ(state["givingByWeek"][0]["receiptCount"], 3);
  EXPECT_DOUBLE_EQ(state["givingByWeek"][0]["totalKES"].get<double>(), tithe + welfare);
  ASSERT_EQ(state["givingByMonth"].size(), 1u);
  EXPECT_DOUBLE_EQ(state["givingByMonth"][0]["totalKES"].get<double>(), tithe + welfare);

  std::string summary = srv_.Post("/api/report-preview", json{{"kind", "summary"}}).Json()["reportHTML"];
  // The last two texts are the formatted figures: 650.50 is the money paid out and 549.50 is what
  // remains in the welfare fund.
  for (const char* shown : {"Money Out and Fund Balances", "Giving Month by Month", "Giving Week by Week",
                            "MONEY OUT (WELFARE PAYOUTS)", "650.50", "549.50"})
    EXPECT_NE(summary.find(shown), std::string::npos) << shown;
  EXPECT_EQ(summary.find("9,999.00"), std::string::npos);  // the voided gift counts nowhere
}

}  // namespace
}  // namespace orvela
