// A Sunday through the real server: a batch opened, gifts recorded into it (one back-dated to the
// service), the cash counted with a difference and recounted, the batch closed, its slip, the
// batch filter of the list, and reports for a chosen period.
#include <gtest/gtest.h>

#include "support/TestServer.h"

namespace orvela {
namespace {

using nlohmann::json;
using test::TestServer;

// Each test gets a fresh fixture, so it starts with a new server, one member and one open batch.
// Nothing recorded by one test reaches the next.
class BatchRoutesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Jane is the first member registered, so she gets id 1, which Gift uses as its default giver.
    srv_.PostOk("/api/member", json{{"name", "Jane Wanjiru"}, {"phone", "0712345678"}, {"districtID", 0}});
    json opened = srv_.PostOk("/api/batch-open", json{{"serviceDate", "2024-03-03"}, {"serviceName", "Sunday Main Service"}});
    // The server's own batch id is kept rather than assumed, because Gift and Count put it into
    // their requests.
    batch_ = opened["batch"]["id"];
  }

  // Records a cash gift by member 1 into the open batch unless extra says otherwise: update
  // overwrites any default with the same key, so a test can change the giver or payment mode. The
  // reply comes back unchecked, so refusals can be tested as well.
  json Gift(const json& extra) {
    json body = {{"memberID", 1}, {"paymentMode", "Cash Envelope"}, {"batchID", batch_}};
    body.update(extra);
    return srv_.Post("/api/receipt", body).Json();
  }

  // Posts a cash count signed by two counters. Keys in counts are the face values as text and the
  // values are how many of each, so {"200", 2} means KES 400. The reply is returned unchecked, as
  // in Gift.
  json Count(const json& counts) {
    return srv_.Post("/api/batch-count", json{{"batchID", batch_}, {"counts", counts}, {"counter1", "Peter"},
                                               {"counter2", "Ruth"}})
        .Json();
  }

  TestServer srv_;
  int64_t batch_ = 0;
};

TEST_F(BatchRoutesTest, ASundayFromOpeningToTheSlip) {
  // One receipt may carry several funds; this one puts 1,000 + 500 = 1,500 of cash in the batch.
  ASSERT_EQ(Gift({{"tithe", 1000}, {"offering", 500}})["ok"], true);
  // The M-Pesa gift raises the batch total to 1,800 but must stay out of the cash that the
  // counters are expected to find.
  json mpesa = Gift({{"paymentMode", "M-Pesa"}, {"txRef", "SAB1"}, {"offering", 300}});
  ASSERT_EQ(mpesa["ok"], true) << mpesa;

  // 2.5 notes is a typo, not two notes.
  json fraction = Count({{"1000", "2.5"}});
  EXPECT_EQ(fraction["ok"], false);
  EXPECT_NE(fraction["error"].get<std::string>().find("whole number"), std::string::npos) << fraction;

  // Counted is 1 x 1000 + 2 x 200 = 1,400 against 1,500 recorded, and the difference is counted
  // minus recorded, so a shortage is negative. The "2" given as text also shows that whole numbers
  // are accepted in either form.
  json shortCount = Count({{"1000", 1}, {"200", "2"}});
  ASSERT_EQ(shortCount["ok"], true) << shortCount;
  EXPECT_EQ(shortCount["batch"]["cashRecordedKES"], 1500.0);
  EXPECT_EQ(shortCount["batch"]["cashCountedKES"], 1400.0);
  EXPECT_EQ(shortCount["batch"]["differenceKES"], -100.0);

  // A new count replaces the earlier one: 1000 + 400 + 100 = 1,500 matches the recorded cash. If
  // counts were added together, the result would be 2,900 and the difference 1,400.
  json recount = Count({{"1000", 1}, {"200", 2}, {"100", 1}});
  EXPECT_EQ(recount["batch"]["differenceKES"], 0.0);

  json closed = srv_.PostOk("/api/batch-close", json{{"batchID", batch_}, {"actor", "Ann"}});
  EXPECT_EQ(closed["batch"]["closed"], true);
  // A closed batch takes no more gifts. The totals checked below would be 50 higher if this one
  // had been stored.
  json late = Gift({{"tithe", 50}});
  EXPECT_EQ(late["ok"], false);
  EXPECT_NE(late["error"].get<std::string>().find("closed"), std::string::npos);

  json list = srv_.PostOk("/api/batch-list-view", json::object());
  ASSERT_EQ(list["batches"].size(), 1u);
  const json& b = list["batches"][0];
  // The same 1,800 is split two ways, and both must add up to it: by fund, 1,000 tithe + (500 +
  // 300) offering; by mode, 1,500 cash + 300 M-Pesa.
  EXPECT_EQ(b["totalKES"], 1800.0);
  EXPECT_EQ(b["byFund"]["titheKES"], 1000.0);
  EXPECT_EQ(b["byFund"]["offeringKES"], 800.0);
  EXPECT_EQ(b["byMode"]["Cash Envelope"], 1500.0);
  EXPECT_EQ(b["byMode"]["M-Pesa"], 300.0);

  json one = srv_.PostOk("/api/batch-list-view", json{{"batch", batch_}});
  // Two receipts in the order they were recorded, so the M-Pesa gift is at index 1. Gift sent no
  // paidOn, yet the receipt is dated 2024-03-03, the service date of its batch.
  ASSERT_EQ(one["receipts"].size(), 2u);
  EXPECT_EQ(one["receipts"][1]["receiptNo"], mpesa["receiptNo"]);
  EXPECT_EQ(one["receipts"][1]["paidAt"], "2024-03-03");
  EXPECT_EQ(one["receipts"][1]["batchId"], batch_);

  json slip = srv_.PostOk("/api/batch-slip-view", json{{"batchID", batch_}});
  std::string html = slip["slipHTML"];
  for (const char* shown : {"BANK DEPOSIT SLIP", "Counted by Peter and Ruth", "Balanced", "1,800.00"})
    EXPECT_NE(html.find(shown), std::string::npos) << shown;
  // An id that matches no batch must be refused rather than answered with an empty slip.
  EXPECT_EQ(srv_.Post("/api/batch-slip-view", json{{"batchID", 77}}).Json()["ok"], false);
}

TEST_F(BatchRoutesTest, ABackDatedGiftCountsInTheMonthItWasGiven) {
  // Posted directly instead of through Gift, so it carries no batch and paidOn alone sets its
  // date. 2024 is a leap year: 29 February exists, while the 30th in the next request does not and
  // must be refused.
  json early = srv_.PostOk("/api/receipt", json{{"memberID", 1}, {"paymentMode", "Cash Envelope"}, {"tithe", 700},
                                                 {"paidOn", "2024-02-29"}});
  json refused = srv_.Post("/api/receipt", json{{"memberID", 1}, {"paymentMode", "Cash Envelope"}, {"tithe", 700},
                                                {"paidOn", "2024-02-30"}})
                     .Json();
  EXPECT_EQ(refused["ok"], false);
  // This gift takes the batch's date, 3 March, so February's register must leave it out.
  ASSERT_EQ(Gift({{"offering", 40}})["ok"], true);

  json february = srv_.PostOk("/api/report-preview", json{{"kind", "register"}, {"period", "month"}, {"month", "2024-02"}});
  std::string feb = february["reportHTML"];
  EXPECT_NE(feb.find("Period: February 2024"), std::string::npos);
  EXPECT_NE(feb.find(early["receiptNo"].get<std::string>()), std::string::npos);
  // A count of 1 proves two things at once: the gift dated 30 February was not stored, and the
  // March gift did not slip into February.
  EXPECT_NE(feb.find("GRAND TOTAL (1 Official Receipts"), std::string::npos);

  json march = srv_.PostOk("/api/report-preview", json{{"kind", "summary"}, {"period", "range"}, {"from", "2024-03-01"},
                                                        {"to", "2024-03-03"}});
  EXPECT_NE(march["reportHTML"].get<std::string>().find("Period: 1 Mar 2024 to 3 Mar 2024"), std::string::npos);

  // The sentence must name the month that was wrong, so the user can see what to correct.
  json bad = srv_.Post("/api/report-preview", json{{"kind", "summary"}, {"period", "month"}, {"month", "2024-13"}}).Json();
  EXPECT_EQ(bad["ok"], false);
  EXPECT_NE(bad["error"].get<std::string>().find("no month 13"), std::string::npos) << bad;
  // The export route has to check the period too, not just the preview.
  json badExport = srv_.Post("/api/export-reports", json{{"kind", "summary"}, {"period", "year"}, {"year", 12}}).Json();
  EXPECT_EQ(badExport["ok"], false);
}

TEST_F(BatchRoutesTest, EveryMembersAnnualStatementInOneRun) {
  srv_.PostOk("/api/member", json{{"name", "Paul Otieno"}, {"phone", "0722000111"}, {"districtID", 0}});
  srv_.PostOk("/api/member", json{{"name", "Gave Nothing"}, {"phone", "0733000111"}, {"districtID", 0}});
  ASSERT_EQ(Gift({{"tithe", 100}})["ok"], true);
  // Paul was the second member registered, so his id is 2; this overrides Gift's default giver.
  // The third member gives nothing and must get no statement.
  ASSERT_EQ(Gift({{"memberID", 2}, {"offering", 250}})["ok"], true);
  json run = srv_.PostOk("/api/report-preview", json{{"kind", "statements"}, {"year", 2024}});
  std::string html = run["reportHTML"];
  size_t pages = 0;
  // Counts the pages by finding each "jr-page" in the HTML, restarting one character after the
  // last hit. The marker must therefore appear once per statement; using it elsewhere in the
  // markup would raise the count above 2.
  for (size_t at = html.find("jr-page"); at != std::string::npos; at = html.find("jr-page", at + 1)) ++pages;
  EXPECT_EQ(pages, 2u);
  EXPECT_NE(html.find("Jane Wanjiru"), std::string::npos);
  EXPECT_NE(html.find("Paul Otieno"), std::string::npos);
  EXPECT_EQ(html.find("Gave Nothing"), std::string::npos);
  EXPECT_NE(html.find("Period: Year 2024"), std::string::npos);
  // A year without gifts is not an error: the report itself carries the sentence.
  json none = srv_.PostOk("/api/report-preview", json{{"kind", "statements"}, {"year", 2019}});
  EXPECT_NE(none["reportHTML"].get<std::string>().find("No member gave in Year 2019"), std::string::npos);
}

TEST_F(BatchRoutesTest, TheFiscalYearFollowsTheChurchSetting) {
  // The settings are read first and sent back whole, so the save changes just the one field.
  json settings = srv_.Post("/api/state", json::object()).Json()["settings"];
  settings["fiscalYearStartMonth"] = 7;
  srv_.PostOk("/api/settings", settings);
  EXPECT_EQ(srv_.Post("/api/state", json::object()).Json()["settings"]["fiscalYearStartMonth"], 7);
  // The year asked for is the one in which the fiscal year starts: with a start month of 7, 2023
  // runs from July 2023 to June 2024.
  json fiscal = srv_.PostOk("/api/report-preview", json{{"kind", "summary"}, {"period", "fiscal"}, {"year", 2023}});
  EXPECT_NE(fiscal["reportHTML"].get<std::string>().find("Fiscal Year 2023/24 (July 2023 to June 2024)"),
            std::string::npos);
  settings["fiscalYearStartMonth"] = 13;
  EXPECT_EQ(srv_.Post("/api/settings", settings).Json()["ok"], false);
}

}  // namespace
}  // namespace orvela
