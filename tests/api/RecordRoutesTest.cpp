/*
 * Sends attendance, welfare and SMS dispatch requests to a running test server and then reads the
 * ledger to see what was stored. A successful post answers with the id of the new row, and the
 * tests use that id to read single columns straight from the server's own store. They cover which
 * spelling of a key wins, the defaults for missing values, the normalising of phone numbers and
 * the exact refusal texts. Requests are sent one at a time, so each row is complete before it is
 * read.
 */
#include <gtest/gtest.h>

#include "support/LedgerSeed.h"
#include "support/TestServer.h"

namespace orvela {
namespace {

using nlohmann::json;

// googletest builds a new fixture object for each TEST_F, so every test starts with its own server
// and no rows from another test.
class RecordRoutesTest : public ::testing::Test {
 protected:
  // Table and column names are joined into the SQL because a bound parameter can stand only for a
  // value; the id is bound. Pass names written in the test, never text from a reply. The alias v
  // lets one reader serve any column.
  int64_t ColumnOf(const char* table, int64_t id, const char* column) {
    auto q = srv_.Store().OpenQuery(std::string("SELECT ") + column + " AS v FROM " + table + " WHERE id = :id;",
                                    {{":id", id}});
    return q->Int("v");
  }
  // Works like ColumnOf for text columns. The text is returned as a string of its own, so it
  // outlives the query, which ends with the function.
  std::string TextOf(const char* table, int64_t id, const char* column) {
    auto q = srv_.Store().OpenQuery(std::string("SELECT ") + column + " AS v FROM " + table + " WHERE id = :id;",
                                    {{":id", id}});
    return q->Text("v");
  }

  test::TestServer srv_;
};

TEST_F(RecordRoutesTest, AttendanceReadsTheFirstUsableKeyThenItsAlternate) {
  // Where both keys are sent their numbers differ, so the stored value tells which one was read.
  // The third row adds womenCount 1 because a body with no count above 0 would be refused before
  // the default for men could be seen.
  struct Case {
    json body;
    int64_t men;
  };
  const Case cases[] = {
      {{{"menCount", 12}, {"men_count", 30}}, 12},
      {{{"men_count", 30}}, 30},
      {{{"menCount", "12"}, {"womenCount", 1}}, 0},  // a string is not a number: default
      {{{"menCount", "12"}, {"men_count", 7}}, 7},   // unusable first key falls to the alternate
  };
  for (const Case& c : cases) {
    json reply = srv_.PostOk("/api/attendance", c.body);
    // Reading a missing id as a number would throw. This check fails first and prints the body
    // that was refused.
    ASSERT_TRUE(reply.contains("id")) << c.body;
    EXPECT_EQ(ColumnOf("service_attendance", reply["id"].get<int64_t>(), "men_count"), c.men) << c.body;
  }
}

TEST_F(RecordRoutesTest, AttendanceSnakeCaseBodyIsStoredWhole) {
  json reply = srv_.PostOk("/api/attendance", {{"service_date", "2026-05-03"},
                                          {"service_name", "Youth Service"},
                                          {"women_count", 4},
                                          {"youth_count", 30},
                                          {"children_count", 6},
                                          {"visitors_count", 2},
                                          {"first_visitor_name", "Jane"},
                                          {"first_visitor_phone", "0722000111"},
                                          {"invited_by", "Tom"},
                                          {"followup_status", "Joined"},
                                          {"notes", "Choir visit"}});
  int64_t id = reply["id"].get<int64_t>();
  EXPECT_EQ(TextOf("service_attendance", id, "service_date"), "2026-05-03");
  EXPECT_EQ(TextOf("service_attendance", id, "service_name"), "Youth Service");
  EXPECT_EQ(ColumnOf("service_attendance", id, "women_count"), 4);
  EXPECT_EQ(ColumnOf("service_attendance", id, "youth_count"), 30);
  EXPECT_EQ(ColumnOf("service_attendance", id, "children_count"), 6);
  EXPECT_EQ(ColumnOf("service_attendance", id, "visitors_count"), 2);
  EXPECT_EQ(TextOf("service_attendance", id, "first_visitor_name"), "Jane");
  // The leading 0 is replaced by the country code 254; the other texts are stored as sent.
  EXPECT_EQ(TextOf("service_attendance", id, "first_visitor_phone"), "254722000111");
  EXPECT_EQ(TextOf("service_attendance", id, "invited_by"), "Tom");
  EXPECT_EQ(TextOf("service_attendance", id, "followup_status"), "Joined");
  EXPECT_EQ(TextOf("service_attendance", id, "notes"), "Choir visit");
}

TEST_F(RecordRoutesTest, AttendanceWithoutStatusStoresOpenAndARefusalIsStatus200) {
  json reply = srv_.PostOk("/api/attendance", {{"menCount", 40}});
  EXPECT_EQ(TextOf("service_attendance", reply["id"].get<int64_t>(), "followup_status"), "Open");

  // A visitor's name does not stand in for a count.
  test::HttpResult res = srv_.Post("/api/attendance", {{"firstVisitorName", "Jane"}});
  EXPECT_EQ(res.status, 200);
  // The whole object is compared, so an extra member in the reply would fail the test too.
  EXPECT_EQ(res.Json(), json({{"ok", false},
                              {"error", "Please enter attendance counts greater than 0 for at least one group."}}));
}

TEST_F(RecordRoutesTest, WelfareAlternateKeysInOrder) {
  // The amount is looked for under amountKES, then amount_kes, then amount; the note under
  // referenceNote, then reference_note, then notes. Each row drops the key that won before or adds
  // a stronger one, and the values differ so that the winner shows.
  struct Case {
    json body;
    double amount;
    const char* reference;
  };
  const Case cases[] = {
      {{{"beneficiaryName", "Mary"}, {"amountKES", 500}, {"amount_kes", 600}, {"amount", 700}}, 500, ""},
      {{{"beneficiary_name", "Mary"}, {"amount_kes", 600}, {"amount", 700}}, 600, ""},
      {{{"beneficiaryName", "Mary"}, {"amount", 700}, {"notes", "School fees"}}, 700, "School fees"},
      {{{"beneficiaryName", "Mary"}, {"amount", 1}, {"reference_note", "Ref B"}, {"notes", "N"}}, 1, "Ref B"},
      {{{"beneficiaryName", "Mary"}, {"amount", 1}, {"referenceNote", "Ref A"}, {"reference_note", "B"}}, 1, "Ref A"},
  };
  for (const Case& c : cases) {
    json reply = srv_.PostOk("/api/welfare", c.body);
    int64_t id = reply["id"].get<int64_t>();
    auto q = srv_.Store().OpenQuery("SELECT * FROM welfare_payouts WHERE id = :id;", {{":id", id}});
    EXPECT_DOUBLE_EQ(q->Double("amount_kes"), c.amount) << c.body;
    EXPECT_EQ(q->Text("reference_note"), c.reference) << c.body;
    EXPECT_EQ(q->Text("beneficiary_name"), "Mary");
    // No row sends a category, so this is the default.
    EXPECT_EQ(q->Text("category"), "Emergency");
  }
}

TEST_F(RecordRoutesTest, WelfareSnakeCaseKeysAndRefusal) {
  json reply = srv_.PostOk("/api/welfare", {{"payout_date", "2026-02-14"},
                                       {"beneficiary_name", "Otieno"},
                                       {"beneficiary_phone", "712000111"},
                                       {"category", "Medical"},
                                       {"amount_kes", 2500.5},
                                       {"approved_by", "Elder"}});
  int64_t id = reply["id"].get<int64_t>();
  EXPECT_EQ(TextOf("welfare_payouts", id, "payout_date"), "2026-02-14");
  // A number sent without its leading 0 gets 254 in front: 712000111 becomes 254712000111.
  EXPECT_EQ(TextOf("welfare_payouts", id, "beneficiary_phone"), "254712000111");
  EXPECT_EQ(TextOf("welfare_payouts", id, "category"), "Medical");
  EXPECT_EQ(TextOf("welfare_payouts", id, "approved_by"), "Elder");

  // An amount sent as text is read strictly: "9OO" (letters O) is refused, never read as 0.
  test::HttpResult res = srv_.Post("/api/welfare", {{"beneficiaryName", "Otieno"}, {"amountKES", "9OO"}});
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.Json(), json({{"ok", false},
                              {"error", "The welfare amount \"9OO\" is not an amount: use digits with at most two "
                                        "decimals, for example 1500 or 1,500.00."}}));
  // A numeric 0 is a readable amount, so it passes the format check and is stopped by the next
  // rule, with that rule's message.
  res = srv_.Post("/api/welfare", {{"beneficiaryName", "Otieno"}, {"amountKES", 0}});
  EXPECT_EQ(res.Json(), json({{"ok", false}, {"error", "Please enter a welfare support amount greater than KES 0."}}));
}

TEST_F(RecordRoutesTest, DispatchSmsNeedsNoBodyAndMarksNothingWithoutAChannel) {
  test::HttpResult res = srv_.Get("/api/dispatch-sms");
  EXPECT_EQ(res.status, 200);
  // With nothing queued the answer is a success even though no channel is set up. The raw text is
  // compared, so the order of the members counts as well.
  EXPECT_EQ(res.body, R"({"ok":true,"dispatched":0})");

  // The messages are written directly to the store, so no members or receipts are needed to fill
  // the outbox.
  test::LedgerSeed seed(srv_.Store());
  seed.Sms("254711000111", "Thank you", "QUEUED");
  seed.Sms("254711000222", "Thank you", "QUEUED");
  seed.Sms("254711000333", "Thank you", "SENT");
  // The body is not JSON and the method is now POST; this route reads neither a body nor needs
  // GET.
  res = srv_.Request("POST", "/api/dispatch-sms", "not json");
  EXPECT_EQ(res.status, 200);
  json reply = res.Json();
  EXPECT_EQ(reply["ok"], false);
  EXPECT_EQ(reply["dispatched"], 0);
  EXPECT_NE(std::string(reply["error"]).find("No SMS channel is set up"), std::string::npos) << res.body;
  // Two of the three seeded messages were waiting and both still are. Marking them as sent without
  // a channel would lose them silently.
  EXPECT_EQ(srv_.Store().LoadDashboardFigures().queuedSms, 2);
}

TEST_F(RecordRoutesTest, RoutesThatNeedARequestObjectAnswerUnknownWithoutOne) {
  for (const char* path : {"/api/attendance", "/api/welfare"}) {
    // An empty array is valid JSON but not an object. The answer is then 404, unlike the refusals
    // above, which come with status 200.
    test::HttpResult res = srv_.Request("POST", path, "[]");
    EXPECT_EQ(res.status, 404) << path;
    EXPECT_EQ(res.Json()["error"], "Unknown request.") << path;
  }
}

}  // namespace
}  // namespace orvela
