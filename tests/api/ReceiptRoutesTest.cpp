// Recording and showing receipts through the real server: validation order, duplicate codes,
// visitors, pledge credit, the thank-you SMS, rollback of a failed write, and numbering.
#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <thread>

#include "support/LedgerAccess.h"
#include "support/TestServer.h"

namespace orvela {
namespace {

using nlohmann::json;
using test::QueryCount;
using test::QueryNumber;
using test::QueryText;
using test::Refused;
using test::RawSql;
using test::TestServer;


// Gives the year as text from the local calendar, since the tests build the receipt numbers they
// expect from it. tm_year counts from 1900, so 126 gives "2026". localtime_r fills the caller's
// own struct, not a buffer shared between threads.
std::string ThisYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::to_string(1900 + local.tm_year);
}

// Jane (member 1, phone 254712345678) in General Fellowship, with a pledge of 10,000 to the active
// campaign; Paul (member 2) with no pledge.
void SeedMembersAndPledge(TestServer& srv) {
  // A districtID of 0 makes the first member create the default group, and Paul then joins the
  // same one.
  srv.Post("/api/member", json{{"name", "Jane Wanjiru"}, {"phone", "0712345678"}, {"districtID", 0}});
  srv.Post("/api/member", json{{"name", "Paul Otieno"}, {"phone", "0722000111"}, {"districtID", 0}});
  // The campaign has to exist before the pledge, because a pledge is refused while there is no
  // project. None of these four posts queues an SMS, so the tests can count outbox rows from zero.
  srv.Post("/api/campaign", json{{"title", "Roof"}, {"targetKES", 500000}});
  srv.Post("/api/pledge", json{{"memberID", 1}, {"amount", 10000}});
}

// Looks the pledge up by member alone, without naming a campaign. That is enough as long as a test
// gives a member no more than one pledge, as the seed does.
double PaidOnPledge(TestServer& srv, int member) {
  return QueryNumber(srv, "SELECT paid_kes FROM pledges WHERE member_id = :m;", {{":m", int64_t{member}}});
}

TEST(ReceiptRoutes, ValidationMessagesInTheirOrder) {
  TestServer srv;
  SeedMembersAndPledge(srv);
  // The one receipt that is saved here. It takes the code QAB1 and number 0001, which the
  // duplicate message below must name.
  srv.Post("/api/receipt", json{{"memberID", 1}, {"txRef", "QAB1"}, {"tithe", 100}});
  const std::string dup = "DUPLICATE BLOCKED: Code \"QAB1\" was already recorded on Receipt RCT-" + ThisYear() + "-0001!";
  // The amount check looks at single funds, not at their sum: a tithe of 100 with an offering of
  // -100 passes it and fails on the negative line. The rows without a paymentMode are still asked
  // for an M-Pesa code, so that is the mode assumed when none is sent. The last row shows that a
  // memberID sent as text does not count as a member.
  struct Case {
    json request;
    std::string error;
  } cases[] = {
      // Each request also breaks every later rule, so only the first failing check may answer.
      {json::object(), "Please enter an amount greater than KES 0 in at least one fund."},
      {json{{"memberID", 99}, {"tithe", 0.009}}, "Please enter an amount greater than KES 0 in at least one fund."},
      {json{{"memberID", 99}, {"tithe", 100}, {"offering", -100}}, "The Sunday Offering line may not be negative (KES -100.00)."},
      {json{{"memberID", 99}, {"tithe", 100}, {"paymentMode", "m-pesa"}, {"txRef", "  "}},
       "Please enter the M-Pesa confirmation code so it cannot be recorded twice."},
      {json{{"memberID", 99}, {"tithe", 100}}, "Please enter the M-Pesa confirmation code so it cannot be recorded twice."},
      {json{{"memberID", 99}, {"tithe", 100}, {"txRef", " qab1 "}}, dup},
      {json{{"memberID", 99}, {"tithe", 100}, {"txRef", "QAB2"}}, "Selected member could not be found."},
      {json{{"memberID", 0}, {"visitorName", "  "}, {"tithe", 100}, {"txRef", "QAB2"}},
       "Please choose a registered member or type the Visitor's name."},
      {json{{"memberID", "1"}, {"tithe", 100}, {"paymentMode", "Cash Envelope"}},
       "Please choose a registered member or type the Visitor's name."},
  };
  for (const Case& c : cases) {
    auto reply = srv.Post("/api/receipt", c.request);
    // A refusal still travels with status 200; the caller learns of it from the body.
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.Json(), Refused(c.error)) << c.request;
  }
  // One receipt and one SMS, both from the post before the loop: the refused requests wrote
  // nothing.
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM receipts;"), 1);
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM sms_outbox;"), 1);
}

TEST(ReceiptRoutes, CodeIsStoredTrimmedInCapitalsAndBlockedInAnyCase) {
  TestServer srv;
  SeedMembersAndPledge(srv);
  // The code has spaces before it and a tab after it, so trimming must cover more than blanks.
  auto first = srv.Post("/api/receipt", json{{"memberID", 1}, {"txRef", "  qhx7ab12cd \t"}, {"offering", 250}});
  ASSERT_EQ(first.Json()["ok"], true) << first.body;
  EXPECT_EQ(QueryText(srv, "SELECT tx_ref FROM receipts;"), "QHX7AB12CD");
  for (const char* again : {"QHX7AB12CD", "qhx7ab12cd", " QhX7aB12cD "}) {
    // Another member, another payment mode and another fund: the code alone decides that this is a
    // duplicate. The message names the code as stored, not as typed this time.
    auto reply = srv.Post("/api/receipt", json{{"memberID", 2}, {"txRef", again}, {"paymentMode", "Bank"}, {"tithe", 5}});
    EXPECT_EQ(reply.Json(), Refused("DUPLICATE BLOCKED: Code \"QHX7AB12CD\" was already recorded on Receipt " +
                                    first.Json()["receiptNo"].get<std::string>() + "!"))
        << again;
  }
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM receipts;"), 1);
}

TEST(ReceiptRoutes, ReplyCarriesBothDocumentsAndShowingAgainGivesTheSame) {
  TestServer srv;
  SeedMembersAndPledge(srv);
  auto reply = srv.Post("/api/receipt", json{{"memberID", 1}, {"txRef", "QDOC1"}, {"tithe", 1000}, {"offering", 500}});
  json body = reply.Json();
  ASSERT_EQ(body["ok"], true) << reply.body;
  // Members in their documented order.
  std::vector<std::string> order;
  // The plain json type sorts its keys, which would hide a wrong order. ordered_json keeps them as
  // they stand in the text.
  auto ordered = nlohmann::ordered_json::parse(reply.body);
  for (auto& [key, value] : ordered.items()) order.push_back(key);
  EXPECT_EQ(order, (std::vector<std::string>{"ok", "receiptNo", "totalFormatted", "officialHTML", "thermal80mm"}));
  EXPECT_EQ(body["totalFormatted"], "KES 1,500.00");
  const std::string no = body["receiptNo"];
  EXPECT_NE(body["officialHTML"].get<std::string>().find(no), std::string::npos);
  EXPECT_NE(body["officialHTML"].get<std::string>().find("Jane Wanjiru"), std::string::npos);
  EXPECT_NE(body["thermal80mm"].get<std::string>().find(no), std::string::npos);

  // Shown again it is the same document, marked as the first copy.
  auto view = srv.Post("/api/receipt-view", json{{"receiptNo", no}}).Json();
  EXPECT_EQ(view["ok"], true);
  std::string a4 = view["officialHTML"];
  // The copy mark is the only difference allowed between the two A4 documents. It is found by its
  // opening tag and its closing text, cut out, and the rest must match byte for byte.
  size_t mark = a4.find("<div class=\"jr-copy\"");
  ASSERT_NE(mark, std::string::npos);
  size_t markEnd = a4.find(">COPY 1</div>", mark);
  ASSERT_NE(markEnd, std::string::npos);
  // The length runs from the start of the mark to the end of the closing text, so the mark goes as
  // a whole and nothing around it is lost.
  a4.erase(mark, markEnd + std::string(">COPY 1</div>").size() - mark);
  EXPECT_EQ(a4, body["officialHTML"]);
  // The text version carries its mark as an extra first line ended by CR LF, so here the expected
  // text is built by putting that line in front.
  EXPECT_EQ(view["thermal80mm"], "                  COPY 1\r\n" + body["thermal80mm"].get<std::string>());
}

// A negative line made a receipt whose lines showed 100 and whose total said 50.
TEST(ReceiptRoutes, NegativeFundLineIsRefusedEvenWhenTheTotalIsAboveZero) {
  TestServer srv;
  SeedMembersAndPledge(srv);
  auto body = srv.Post("/api/receipt", json{{"memberID", 2}, {"txRef", "NEG1"}, {"tithe", 100}, {"offering", -50}}).Json();
  EXPECT_EQ(body, Refused("The Sunday Offering line may not be negative (KES -50.00)."));
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM receipts;"), 0);
  // One cent is accepted, while 0.009 is refused as no amount in the validation test.
  EXPECT_EQ(srv.Post("/api/receipt", json{{"memberID", 2}, {"txRef", "NEG2"}, {"tithe", 0.01}}).Json()["ok"], true);
}

// Three identical cash gifts from one member are all kept. The missing code is stored as NULL
// because SQLite treats NULLs in a unique index as different from each other, whereas empty texts
// would be equal.
TEST(ReceiptRoutes, CashReceiptsWithoutCodeStoreNullAndMayRepeat) {
  TestServer srv;
  SeedMembersAndPledge(srv);
  for (int i = 0; i < 3; ++i) {
    auto reply = srv.Post("/api/receipt", json{{"memberID", 2}, {"paymentMode", "Cash Envelope"}, {"offering", 100}});
    EXPECT_EQ(reply.Json()["ok"], true) << reply.body;
  }
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM receipts WHERE tx_ref IS NULL;"), 3);
}

TEST(ReceiptRoutes, VisitorReceiptHasNoMemberAndNoSms) {
  TestServer srv;
  SeedMembersAndPledge(srv);
  auto reply = srv.Post("/api/receipt", json{{"visitorName", "  Grace Muthoni "}, {"paymentMode", "Cash Envelope"},
                                             {"harambee", 700}, {"notes", " first visit "}});
  ASSERT_EQ(reply.Json()["ok"], true) << reply.body;
  std::string no = reply.Json()["receiptNo"];
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM receipts WHERE member_id IS NULL;"), 1);
  // Joining with || gives NULL as soon as one part is NULL, so this also shows that all three
  // columns are filled. The receipt is tied to campaign 1 although a visitor has no pledge in it.
  EXPECT_EQ(QueryText(srv, "SELECT giver_name || '|' || notes || '|' || campaign_id FROM receipts;"),
            "Grace Muthoni|first visit|1");
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM sms_outbox;"), 0);
  // Jane's pledge stays at 0 although the gift went to the same fund and campaign: credit follows
  // the member, not the campaign.
  EXPECT_EQ(PaidOnPledge(srv, 1), 0);

  // The number is sent with a space on both sides and must still be found.
  auto view = srv.Post("/api/receipt-view", json{{"receiptNo", " " + no + " "}});
  EXPECT_EQ(view.Json()["ok"], true) << view.body;
  EXPECT_EQ(srv.Post("/api/receipt-view", json{{"receiptNo", "RCT-1999-0001"}}).Json(), Refused("Receipt not found."));
}

TEST(ReceiptRoutes, PledgeCreditOnlyForDevelopmentOfPledgedMembers) {
  TestServer srv;
  SeedMembersAndPledge(srv);
  // janePaid is the running balance after each request, so the rows depend on their order: 0, then
  // 300, then 300 + 200.5 = 500.5. The welfare 50 in the third row adds nothing. These sums are
  // exact in a double, so plain equality works.
  struct Case {
    json request;
    double janePaid;
  } cases[] = {
      {json{{"memberID", 1}, {"tithe", 1000}, {"offering", 500}, {"txRef", "A1"}}, 0},
      {json{{"memberID", 1}, {"harambee", 300}, {"txRef", "A2"}}, 300},
      {json{{"memberID", 1}, {"harambee", 200.5}, {"welfare", 50}, {"paymentMode", "Bank"}}, 500.5},
      {json{{"memberID", 2}, {"harambee", 900}, {"txRef", "A3"}}, 500.5},  // Paul has no pledge: nothing created
      {json{{"visitorName", "Guest"}, {"harambee", 900}, {"txRef", "A4"}}, 500.5},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(srv.Post("/api/receipt", c.request).Json()["ok"], true) << c.request;
    EXPECT_EQ(PaidOnPledge(srv, 1), c.janePaid) << c.request;
  }
  // Paul's gift of 900 must not have opened a pledge for him.
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM pledges;"), 1);

  // A closed campaign no longer collects: the new one is active and Jane has no pledge there.
  srv.Post("/api/campaign", json{{"title", "Hall"}, {"targetKES", 100}, {"startNew", true}});
  // startNew closes campaign 1 and opens campaign 2. The receipt is saved under campaign 2, and
  // Jane's old pledge keeps its 500.5.
  ASSERT_EQ(srv.Post("/api/receipt", json{{"memberID", 1}, {"harambee", 100}, {"txRef", "A5"}}).Json()["ok"], true);
  EXPECT_EQ(PaidOnPledge(srv, 1), 500.5);
  EXPECT_EQ(QueryText(srv, "SELECT campaign_id FROM receipts WHERE tx_ref = 'A5';"), "2");
}

// A development gift is accepted before any project exists. The column then holds NULL and not a
// made-up campaign id.
TEST(ReceiptRoutes, ReceiptWithoutCampaignStoresNullCampaign) {
  TestServer srv;
  srv.Post("/api/member", json{{"name", "Jane"}, {"phone", "0712345678"}, {"districtID", 0}});
  ASSERT_EQ(srv.Post("/api/receipt", json{{"memberID", 1}, {"harambee", 100}, {"txRef", "A1"}}).Json()["ok"], true);
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM receipts WHERE campaign_id IS NULL;"), 1);
}

TEST(ReceiptRoutes, ThankYouSmsUsesWholeShillingsAndNamesEveryFundGiven) {
  TestServer srv;
  SeedMembersAndPledge(srv);
  // The amounts add up to exactly 1,600.00, but two of them are not whole shillings. Rounding
  // turns 999.60 into 1000 and 0.40 into 0.
  auto reply = srv.Post("/api/receipt", json{{"memberID", 1}, {"txRef", "QK1"}, {"tithe", 999.60}, {"offering", 500},
                                             {"welfare", 0.40}, {"thanksgiving", 100}});
  ASSERT_EQ(reply.Json()["ok"], true) << reply.body;
  EXPECT_EQ(reply.Json()["totalFormatted"], "KES 1,600.00");
  const std::string no = "RCT-" + ThisYear() + "-0001";
  EXPECT_EQ(reply.Json()["receiptNo"], no);
  EXPECT_EQ(QueryText(srv, "SELECT recipient_phone || '|' || category || '|' || status FROM sms_outbox;"),
            "254712345678|RECEIPT|QUEUED");
  // Welfare is listed as 0 because a fund is named when something was given to it, before
  // rounding. The development fund got nothing and is left out. The text opens with the default
  // church name, and the mode is M-Pesa because the request sent none.
  EXPECT_EQ(QueryText(srv, "SELECT message_body FROM sms_outbox;"),
            "Our Church / Parish: God bless you Jane Wanjiru! Received KES 1,600.00 (Receipt " + no +
                " via M-Pesa). Tithe 1000, Sunday Offering 500, Welfare 0, Thanksgiving 100.");
  // Both rows must carry the same time. Two separate readings of the clock could fall in different
  // seconds.
  EXPECT_EQ(QueryText(srv, "SELECT created_at FROM sms_outbox;"), QueryText(srv, "SELECT created_at FROM receipts;"));
}

TEST(ReceiptRoutes, FailedWriteLeavesNoReceiptPledgeChangeOrSms) {
  TestServer srv;
  SeedMembersAndPledge(srv);
  // The trigger makes the SMS insert fail. In SQLite, RAISE(ABORT) undoes just the failing
  // statement and leaves the transaction open, so earlier writes disappear only if the store rolls
  // back.
  RawSql(srv, "CREATE TRIGGER outbox_refuses BEFORE INSERT ON sms_outbox BEGIN SELECT RAISE(ABORT, 'outbox is full'); END;");
  auto reply = srv.Post("/api/receipt", json{{"memberID", 1}, {"txRef", "QRB1"}, {"harambee", 400}});
  // The trigger's own text, "outbox is full", does not reach the caller.
  EXPECT_EQ(reply.Json(), Refused("The entry could not be saved to the ledger. Please try again; the details are in the program's log."));
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM receipts;"), 0);
  EXPECT_EQ(PaidOnPledge(srv, 1), 0);
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM sms_outbox;"), 0);

  // The store keeps working once the cause is gone, and the code was never taken.
  RawSql(srv, "DROP TRIGGER outbox_refuses;");
  EXPECT_EQ(srv.Post("/api/receipt", json{{"memberID", 1}, {"txRef", "QRB1"}, {"harambee", 400}}).Json()["ok"], true);
  // 400 and not 800: the failed attempt left no credit behind.
  EXPECT_EQ(PaidOnPledge(srv, 1), 400);
}

TEST(ReceiptRoutes, TakenReceiptNumberFailsTheInsertAndRollsBack) {
  TestServer srv;
  SeedMembersAndPledge(srv);
  const std::string taken = "RCT-" + ThisYear() + "-0006";
  // Added outside the store: id 5 makes the next number 0006, which this row already holds.
  RawSql(srv, "INSERT INTO receipts (id, receipt_no, giver_name, payment_mode, total_kes, created_at) "
              "VALUES (5, :no, 'Imported', 'Cash', 10, '2025-01-01 10:00:00');",
         {{":no", taken}});
  auto reply = srv.Post("/api/receipt", json{{"memberID", 1}, {"txRef", "QRB2"}, {"harambee", 400}});
  // A uniqueness failure gets a message of its own, different from the general one for a failed
  // write.
  EXPECT_EQ(reply.Json(), Refused("This entry is already recorded: a number or code it uses is taken. Please check it and try again."));
  // The one row is the imported receipt.
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM receipts;"), 1);
  EXPECT_EQ(PaidOnPledge(srv, 1), 0);
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM sms_outbox;"), 0);
}

TEST(ReceiptRoutes, NumberCarriesThisYearAndContinuesTheSequence) {
  TestServer srv;
  SeedMembersAndPledge(srv);
  // The last number belongs to another year. The count goes on from id 412 to 0413 and does not
  // restart at 0001 under the new year.
  RawSql(srv, "INSERT INTO receipts (id, receipt_no, giver_name, payment_mode, total_kes, created_at) "
              "VALUES (412, 'RCT-2025-0412', 'Last year', 'Cash', 10, '2025-12-31 18:00:00');");
  auto reply = srv.Post("/api/receipt", json{{"memberID", 2}, {"txRef", "NY1"}, {"tithe", 10}});
  EXPECT_EQ(reply.Json()["receiptNo"], "RCT-" + ThisYear() + "-0413");
  std::optional<ReceiptRecord> loaded;
  {
    // The test calls the store directly while the server is running, so it takes the API lock for
    // the read. The result is copied out, and the lock ends with the block, before the checks.
    std::lock_guard<std::mutex> lock(srv.Thread().ApiLock());
    loaded = srv.Store().LoadReceipt("RCT-" + ThisYear() + "-0413");
  }
  ASSERT_TRUE(loaded);
  const ReceiptRecord& shown = *loaded;
  EXPECT_EQ(shown.id, 413);
  // Member code and group name are not part of the request; loading the receipt looks them up from
  // the member.
  EXPECT_EQ(shown.memberCode, "MBR-0002");
  EXPECT_EQ(shown.groupName, "General Fellowship");
  EXPECT_EQ(shown.txRef, "NY1");
}

TEST(ReceiptRoutes, LoadReceiptReadsVisitorAndNullCode) {
  TestServer srv;
  // The mode is sent in lower case. It needs no code and is loaded back exactly as written.
  auto reply = srv.Post("/api/receipt", json{{"visitorName", "Guest"}, {"paymentMode", "cash"}, {"tithe", 10},
                                             {"offering", 5.5}});
  ASSERT_EQ(reply.Json()["ok"], true) << reply.body;
  // Held to the end of the test, so no request may be sent below this line. The lock is declared
  // after the server and is therefore released before the server shuts down.
  std::lock_guard<std::mutex> lock(srv.Thread().ApiLock());
  std::optional<ReceiptRecord> loaded = srv.Store().LoadReceipt(reply.Json()["receiptNo"]);
  ASSERT_TRUE(loaded);
  const ReceiptRecord& r = *loaded;
  EXPECT_EQ(r.memberCode, "VISITOR");
  EXPECT_EQ(r.groupName, "Visitor");
  EXPECT_EQ(r.giverName, "Guest");
  EXPECT_EQ(r.paymentMode, "cash");
  // A code stored as NULL is read back as empty text.
  EXPECT_EQ(r.txRef, "");
  EXPECT_EQ(r.totalKes, 15.5);
  EXPECT_EQ(r.funds.offering, 5.5);
  // The first eight characters are just "RCT-" and the year. A number must match as a whole; its
  // beginning is not enough.
  EXPECT_FALSE(srv.Store().LoadReceipt(std::string(reply.Json()["receiptNo"]).substr(0, 8)));
}

TEST(ReceiptRoutes, ConcurrentPostsAreNumberedOneAfterTheOther) {
  TestServer srv;
  SeedMembersAndPledge(srv);
  constexpr int kPosts = 8;
  // Sized before the threads start, so each thread writes its own element and no lock is needed.
  // Growing the vector from several threads would be a data race.
  std::vector<std::string> numbers(kPosts);
  std::vector<std::thread> posters;
  for (int i = 0; i < kPosts; ++i) {
    // i is captured by value because the loop goes on changing it while the thread runs.
    posters.emplace_back([&, i] {
      auto reply = srv.Post("/api/receipt", json{{"memberID", 1 + i % 2}, {"txRef", "CC" + std::to_string(i)},
                                                 {"harambee", 10}});
      json body = reply.Json();
      // A refused post leaves its element empty, and the empty text then makes the sets below
      // differ.
      if (body.value("ok", false)) numbers[i] = body["receiptNo"];
    });
  }
  for (std::thread& t : posters) t.join();
  std::set<std::string> expected;
  // Three fixed zeros and one digit give the four-digit number, which works while kPosts is below
  // 10.
  for (int i = 1; i <= kPosts; ++i) expected.insert("RCT-" + ThisYear() + "-000" + std::to_string(i));
  // Which thread gets which number is left open. A number given twice would make the set smaller
  // than eight.
  EXPECT_EQ(std::set<std::string>(numbers.begin(), numbers.end()), expected);
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM receipts;"), kPosts);
  // Even values of i post for Jane: four gifts of 10 give 40. If two posts had read the same old
  // balance, one credit would be lost and the sum would be lower.
  EXPECT_EQ(PaidOnPledge(srv, 1), 10.0 * kPosts / 2);
}

}  // namespace
}  // namespace orvela
