// Money that always adds up, through the real server: each case is an input that the ledger
// used to store as a receipt (or payout, pledge, goal) that did not add up, and is now refused
// with a clear sentence while nothing is written.
#include <gtest/gtest.h>

#include "support/LedgerAccess.h"
#include "support/TestServer.h"

namespace orvela {
namespace {

using nlohmann::json;
using test::QueryCount;
using test::QueryText;
using test::TestServer;

// SQL cannot bind a table name as a parameter, so it is joined into the statement; callers pass
// fixed names.
int64_t Rows(TestServer& srv, const char* table) {
  return QueryCount(srv, std::string("SELECT COUNT(*) FROM ") + table + ";");
}

// A reply without an error yields "(no error)", so a wrongly accepted request fails the comparison
// with readable text instead of an exception.
std::string ErrorOf(const json& reply) { return reply.value("error", std::string("(no error)")); }

// Each line is checked before the total. In the 1e308 case the refusal therefore names the Tithe
// line, before the sum can overflow to infinity. In the 60,000,000 + 50,000,000 case both lines
// are under the cap, so it is the total of 110,000,000 that is refused. The 100,000,000.01 case is
// one cent over.
TEST(MoneyMends, ReceiptInputsThatDoNotAddUpAreRefused) {
  TestServer srv;
  struct Case {
    json body;
    const char* error;
  } cases[] = {
      // Lines 1,000 and -900 printed as 1,000 with a total of 100 and an SMS saying "-900".
      {{{"tithe", 1000}, {"offering", -900}},
       "The Sunday Offering line may not be negative (KES -900.00)."},
      // 1e308 + 1e308 stored a total of infinity and printed "KES inf".
      {{{"tithe", 1e308}, {"offering", 1e308}},
       "The Tithe line is far above the largest amount this church accepts (KES 100,000,000.00). Please check the "
       "figure, or raise the limit in Church Settings."},
      {{{"tithe", 100000000.01}},
       "The Tithe line of KES 100,000,000.01 is above the largest amount this church accepts (KES 100,000,000.00). "
       "Please check the figure, or raise the limit in Church Settings."},
      {{{"tithe", 60000000}, {"offering", 50000000}},
       "The receipt total of KES 110,000,000.00 is above the largest amount this church accepts (KES 100,000,000.00). "
       "Please check the figure, or raise the limit in Church Settings."},
      // "1,5" as text was silently read as nothing and the gift recorded without it.
      {{{"tithe", "1,5"}, {"offering", 100}},
       "The tithe amount \"1,5\" is not an amount: use digits with at most two decimals, for example 1500 or 1,500.00."},
      {{{"tithe", "1,00,000"}},
       "The tithe amount \"1,00,000\" is not an amount: use digits with at most two decimals, for example 1500 or "
       "1,500.00."},
      {{{"welfare", true}},
       "The welfare amount \"true\" is not an amount: use digits with at most two decimals, for example 1500 or "
       "1,500.00."},
  };
  for (const Case& c : cases) {
    // Copied because the case is const. The giver and payment mode added here are valid, so the
    // amount is the one thing left to refuse.
    json body = c.body;
    body["visitorName"] = "Visitor";
    body["paymentMode"] = "Cash Envelope";
    json reply = srv.Post("/api/receipt", body).Json();
    EXPECT_EQ(reply["ok"], false) << body;
    EXPECT_EQ(ErrorOf(reply), c.error) << body;
  }
  // Checked after all the cases, so one stray receipt or queued message from any of them fails
  // here.
  EXPECT_EQ(Rows(srv, "receipts"), 0);
  EXPECT_EQ(Rows(srv, "sms_outbox"), 0);
}

// The counterpart to the refused texts above: commas in groups of three and outer spaces are
// allowed, so "1,500.50" and " 250 " add up to 1,750.50.
TEST(MoneyMends, AmountTextWithThousandsSeparatorsIsRead) {
  TestServer srv;
  json reply = srv.Post("/api/receipt", json{{"visitorName", "V"}, {"paymentMode", "Cash Envelope"},
                                             {"tithe", "1,500.50"}, {"offering", " 250 "}})
                   .Json();
  ASSERT_EQ(reply["ok"], true) << reply;
  EXPECT_EQ(reply["totalFormatted"], "KES 1,750.50");
}

TEST(MoneyMends, EveryOtherMoneyFieldRefusesNonFiniteAndOverCap) {
  TestServer srv;
  srv.Post("/api/member", json{{"name", "Jane Wanjiru"}, {"phone", "0712345678"}, {"districtID", 0}});
  // The shared end of the sentence; each route puts its own name for the amount in front, which
  // the checks below spell out.
  const char* cap = " is above the largest amount this church accepts (KES 100,000,000.00). Please check the figure, "
                    "or raise the limit in Church Settings.";
  // welfare accepted 1e308; goals and pledges took any size.
  EXPECT_EQ(ErrorOf(srv.Post("/api/welfare", json{{"beneficiaryName", "Widow"}, {"amountKES", 2e8}}).Json()),
            std::string("The welfare amount of KES 200,000,000.00") + cap);
  EXPECT_EQ(ErrorOf(srv.Post("/api/campaign", json{{"title", "Roof"}, {"targetKES", 5e8}}).Json()),
            std::string("The target of KES 500,000,000.00") + cap);
  // A goal within the cap is accepted. It is the one campaign stored, as the last check of this
  // test confirms.
  ASSERT_EQ(srv.Post("/api/campaign", json{{"title", "Roof"}, {"targetKES", 500000}}).Json()["ok"], true);
  EXPECT_EQ(ErrorOf(srv.Post("/api/pledge", json{{"memberID", 1}, {"amount", 1.5e8}}).Json()),
            std::string("The pledge of KES 150,000,000.00") + cap);
  // A number too large for a double arrives as infinity.
  auto inf = srv.Request("POST", "/api/welfare", R"({"beneficiaryName":"Widow","amountKES":1e400})").Json();
  // The body is written as raw text because a C++ double cannot hold 1e400. Just the refusal is
  // checked, not its wording.
  EXPECT_EQ(inf["ok"], false) << inf;
  EXPECT_EQ(Rows(srv, "welfare_payouts"), 0);
  EXPECT_EQ(Rows(srv, "pledges"), 0);
  // The single 500,000 goal shows that the refused target of 500,000,000 left no row behind.
  EXPECT_EQ(QueryText(srv, "SELECT target_kes FROM campaigns;"), "500000.0");
}

TEST(MoneyMends, TheCapIsAChurchSetting) {
  TestServer srv;
  json limits = srv.Post("/api/state", json::object()).Json()["settings"];
  // A new ledger starts with these defaults, and the messages in the tests above quote the first
  // of them.
  EXPECT_EQ(limits["amountCapKES"], 100000000.0);
  EXPECT_EQ(limits["confirmAboveKES"], 100000.0);
  ASSERT_EQ(srv.Post("/api/settings", json{{"amountCapKES", 5000}, {"confirmAboveKES", 1000}}).Json()["ok"], true);
  // One cent above the new cap is refused, and the sentence quotes the changed limit rather than
  // the default.
  json refused = srv.Post("/api/receipt", json{{"visitorName", "V"}, {"paymentMode", "Cash"}, {"tithe", 5000.01}}).Json();
  EXPECT_EQ(ErrorOf(refused),
            "The Tithe line of KES 5,000.01 is above the largest amount this church accepts (KES 5,000.00). Please "
            "check the figure, or raise the limit in Church Settings.");
  // The cap is inclusive: exactly 5,000 is accepted.
  EXPECT_EQ(srv.Post("/api/receipt", json{{"visitorName", "V"}, {"paymentMode", "Cash"}, {"tithe", 5000}}).Json()["ok"],
            true);
  // A cap must be above zero and below an upper bound that 2e12 exceeds, the confirmation amount
  // may not be negative, and text that is not a number is refused.
  for (const json& bad : {json{{"amountCapKES", 0}}, json{{"amountCapKES", 2e12}}, json{{"confirmAboveKES", -1}},
                          json{{"amountCapKES", "lots"}}})
    EXPECT_EQ(srv.Post("/api/settings", bad).Json()["ok"], false) << bad;
  // The earlier cap of 5,000 is still in force, so a refused save changes nothing.
  EXPECT_EQ(srv.Post("/api/state", json::object()).Json()["settings"]["amountCapKES"], 5000.0);
}

TEST(MoneyMends, ThankYouSmsNamesTheFundsActuallyGiven) {
  TestServer srv;
  srv.Post("/api/member", json{{"name", "Jane Wanjiru"}, {"phone", "0712345678"}, {"districtID", 0}});
  // A welfare-and-thanksgiving gift read "Tithe 0, Sunday Offering 0, Building / Harambee 0".
  ASSERT_EQ(srv.Post("/api/receipt", json{{"memberID", 1}, {"paymentMode", "Cash Envelope"}, {"welfare", 1000},
                                          {"thanksgiving", 2000}})
                .Json()["ok"],
            true);
  std::string sms = QueryText(srv, "SELECT message_body FROM sms_outbox;");
  // 1,000 + 2,000 = 3,000: the total must agree with the funds listed after it.
  EXPECT_NE(sms.find("Received KES 3,000.00"), std::string::npos) << sms;
  // The full stop after 2000 shows that no fund follows Thanksgiving. Funds listed before Welfare
  // would still match this text, which is why Tithe is looked for separately below.
  EXPECT_NE(sms.find(" Welfare 1000, Thanksgiving 2000."), std::string::npos) << sms;
  EXPECT_EQ(sms.find("Tithe"), std::string::npos) << sms;
}

TEST(MoneyMends, StatementAndRegisterShowAllFiveFundsSoColumnsAddUp) {
  TestServer srv;
  srv.Post("/api/member", json{{"name", "Jane Wanjiru"}, {"phone", "0712345678"}, {"districtID", 0}});
  srv.Post("/api/receipt", json{{"memberID", 1}, {"paymentMode", "Cash Envelope"}, {"welfare", 1000},
                                {"thanksgiving", 2000}});
  // The memberID is sent for both kinds of report. With one receipt in the ledger, the member's
  // statement and the register must show the same two amounts.
  for (const char* kind : {"member", "register"}) {
    std::string html = srv.Post("/api/report-preview", json{{"kind", kind}, {"memberID", 1}}).Json()["reportHTML"];
    for (const char* label : {"Welfare", "Thanksgiving"})
      EXPECT_NE(html.find(std::string(">") + label + "</th>"), std::string::npos) << kind << " " << label;
    // Searching with the surrounding tags matches a whole cell, so 1,000.00 inside a larger figure
    // such as 11,000.00 does not count.
    EXPECT_NE(html.find(">1,000.00</td>"), std::string::npos) << kind;
    EXPECT_NE(html.find(">2,000.00</td>"), std::string::npos) << kind;
  }
}

}  // namespace
}  // namespace orvela
