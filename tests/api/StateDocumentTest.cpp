/*
 * Checks the JSON document that GET /api/state returns: its members and their order, the key
 * figures, the goal progress, the badges and the capped lists. Most tests write rows straight into
 * the server's store through the seed helper, fetch the whole document over HTTP and compare parts
 * of it with the seeded values. Each fetch shows the ledger as it is at that moment, so a test
 * that changes rows has to call State() again to see the effect.
 */
#include <gtest/gtest.h>

#include "support/LedgerSeed.h"
#include "support/TestServer.h"

namespace orvela {
namespace {

using nlohmann::json;

// Every test gets its own server and store, so ids, member codes and receipt numbers start from
// the same values each time and can be written out in the expectations.
class StateDocumentTest : public ::testing::Test {
 protected:
  // Also checks the status and content type, so each test that calls it covers them. These are
  // EXPECTs, and a wrong status is reported before the body is parsed.
  json State() {
    test::HttpResult res = srv_.Get("/api/state");
    EXPECT_EQ(res.status, 200);
    EXPECT_EQ(res.Header("Content-Type"), "application/json; charset=utf-8");
    return res.Json();
  }
  // Looks a badge up by its id so that the tests don't depend on badge positions. An unknown id
  // gives a null value.
  static json Badge(const json& state, const std::string& id) {
    for (const json& b : state["gamification"]["badges"])
      if (b["id"] == id) return b;
    return json();
  }
  // For a missing badge the lookup yields null, and get<bool>() throws on null. A renamed id
  // therefore fails the test instead of passing as "locked".
  static bool Unlocked(const json& state, const std::string& id) { return Badge(state, id)["unlocked"].get<bool>(); }

  test::TestServer srv_;
  // Must stay below srv_: members are initialised in the order they are declared, and the seed
  // takes the store of a server that has to exist by then.
  test::LedgerSeed seed_{srv_.Store()};
};

TEST_F(StateDocumentTest, EmptyLedgerGivesZerosNoneEmptyListsAndOnlyTheShield) {
  json s = State();
  std::vector<std::string> keys;
  for (auto it = s.begin(); it != s.end(); ++it) keys.push_back(it.key());
  // nlohmann::json sorts keys; the order on the wire is checked separately below.
  EXPECT_EQ(keys.size(), 22u);
  EXPECT_EQ(s["settings"].size(), 22u);  // 19 texts, the two money limits and the fiscal year's first month
  EXPECT_EQ(s["auditTrail"], json::array());
  EXPECT_EQ(s["settings"]["churchName"], "Our Church / Parish");

  const json& k = s["kpis"];
  // With no rows at all, sums and counts must be the number 0 and not null. Comparing with the
  // integer 0 also accepts 0.0, since the JSON library compares numbers by value.
  for (const char* n : {"totalKES", "titheKES", "offeringKES", "harambeeKES", "welfareKES", "thanksgivingKES",
                        "mpesaTotalKES", "cashTotalKES", "bankTotalKES", "targetKES", "raisedKES", "campaignID",
                        "memberCount", "receiptCount", "suspenseCount", "pendingSMSCount", "lastAttendanceTotal",
                        "openVisitorsCount", "totalWelfarePaidKES"})
    EXPECT_EQ(k[n], 0) << n;
  // Without a campaign the id is 0 and the title is the word "None".
  EXPECT_EQ(k["campaignTitle"], "None");
  EXPECT_EQ(s["lastAttendanceTotal"], 0);
  EXPECT_EQ(s["openVisitorsCount"], 0);
  EXPECT_EQ(s["totalWelfarePaidKES"], 0);

  // The target is 0 here too, so the percentage has to be 0 without a division by it.
  EXPECT_EQ(s["gamification"]["goalPct"], 0);
  EXPECT_EQ(s["gamification"]["stageTitle"], "Getting Started");
  ASSERT_EQ(s["gamification"]["badges"].size(), 5u);
  std::vector<std::pair<std::string, bool>> badges;
  for (const json& b : s["gamification"]["badges"]) badges.emplace_back(b["id"], b["unlocked"]);
  // The order of the badges is part of the check. "zerosusp" is locked although no payment is
  // open, because an empty ledger has no receipts to match.
  EXPECT_EQ(badges, (std::vector<std::pair<std::string, bool>>{
                        {"shield", true}, {"builder50k", false}, {"tithe20k", false}, {"zerosusp", false},
                        {"community", false}}));

  for (const char* list : {"districts", "receipts", "members", "pledges", "suspense", "sms", "attendance",
                           "welfarePayouts"}) {
    // Empty lists must be present as arrays, not null or left out, so a reader can loop over them
    // without a check.
    EXPECT_TRUE(s[list].is_array()) << list;
    EXPECT_TRUE(s[list].empty()) << list;
  }
  // With no receipt to render, both forms are empty strings, whereas the default report is
  // rendered even for an empty ledger.
  EXPECT_EQ(s["latestReceiptHTML"], "");
  EXPECT_EQ(s["latestThermal"], "");
  EXPECT_TRUE(s["defaultReportHTML"].is_string());
  EXPECT_FALSE(s["defaultReportHTML"].get<std::string>().empty());
}

TEST_F(StateDocumentTest, MembersOnTheWireAreInDocumentOrder) {
  // The raw body is searched because parsing it would sort the keys and lose the order under test.
  std::string body = srv_.Get("/api/state").body;
  const char* order[] = {"\"settings\":",      "\"kpis\":",          "\"lastAttendanceTotal\":",
                         "\"openVisitorsCount\":", "\"totalWelfarePaidKES\":", "\"gamification\":",
                         "\"districts\":",     "\"receipts\":",      "\"latestReceiptHTML\":",
                         "\"latestThermal\":", "\"members\":",       "\"pledges\":",
                         "\"suspense\":",      "\"sms\":",           "\"attendance\":",
                         "\"welfarePayouts\":", "\"defaultReportHTML\":", "\"moneyOutKES\":",
                         "\"fundBalances\":",  "\"givingByWeek\":",  "\"givingByMonth\":"};
  // The top-level copies of three figures come after the kpis object closes.
  size_t at = body.find("\"kpis\":");
  // Three names occur inside kpis as well as at the top level. Starting after the closing brace of
  // kpis skips the inner ones; this relies on kpis holding no nested object and no brace in a
  // text.
  at = body.find('}', at);
  // Starts at index 2 because kpis has set the starting point and settings is checked after the
  // loop. Each search begins at the previous match, so a member that comes too early isn't found.
  for (size_t i = 2; i < std::size(order); ++i) {
    size_t next = body.find(order[i], at);
    ASSERT_NE(next, std::string::npos) << order[i];
    at = next;
  }
  // Position 0 means that settings directly follows the opening brace, with no space between them.
  EXPECT_EQ(body.find("{\"settings\":"), 0u);
  EXPECT_LT(body.find("\"goalPct\":"), body.find("\"stageTitle\":"));
  EXPECT_LT(body.find("\"stageTitle\":"), body.find("\"badges\":"));
}

TEST_F(StateDocumentTest, GoalProgressFollowsThePledgesOfTheActiveCampaign) {
  int64_t g = seed_.Group("Zone A");
  int64_t m = seed_.Member("Ann", g);
  int64_t c = seed_.Campaign("Sanctuary", 100000);
  // The pledge is for 200,000 with 50,000 paid, against a campaign target of 100,000. The 50
  // percent below is paid over target; measured against the pledge it would be 25.
  int64_t p = seed_.Pledge(c, m, 200000, 50000);
  json s = State();
  EXPECT_EQ(s["kpis"]["campaignID"], c);
  EXPECT_EQ(s["kpis"]["campaignTitle"], "Sanctuary");
  EXPECT_EQ(s["gamification"]["goalPct"], 50);
  EXPECT_EQ(s["gamification"]["stageTitle"], "Halfway Reached");

  // One cent short of the target is 99.99999 percent. The title must not round that up to a
  // reached goal.
  srv_.Store().Execute("UPDATE pledges SET paid_kes = 99999.99 WHERE id = :id;", {{":id", p}});
  srv_.Store().Commit();
  EXPECT_EQ(State()["gamification"]["stageTitle"], "Nearing Goal");

  // 150,000 of 100,000 would be 150 percent, but the reported progress stops at 100.
  srv_.Store().Execute("UPDATE pledges SET paid_kes = 150000 WHERE id = :id;", {{":id", p}});
  srv_.Store().Commit();
  s = State();
  EXPECT_EQ(s["gamification"]["goalPct"], 100);
  EXPECT_EQ(s["gamification"]["stageTitle"], "Project Goal Reached!");
  // Raised by pledges, not harambee receipts: the 50,000 badge stays locked.
  EXPECT_FALSE(Unlocked(s, "builder50k"));
}

TEST_F(StateDocumentTest, AllPaymentsMatchedNeedsFourReceiptsAndNoOpenSuspense) {
  // The numbers in braces are amounts per fund: tithe first, offering second, harambee third.
  // Three receipts are one too few for the badge.
  for (int i = 0; i < 3; ++i) seed_.Receipt("Cash Envelope", {0, 100, 0, 0, 0});
  seed_.Suspense("QMATCHED1", 10, "MATCHED");
  EXPECT_FALSE(Unlocked(State(), "zerosusp"));
  // The fourth receipt unlocks the badge although a suspense row exists, because that row is
  // already matched.
  seed_.Receipt("Cash Envelope", {0, 100, 0, 0, 0});
  EXPECT_TRUE(Unlocked(State(), "zerosusp"));
  // Without a status the seeded row is open. The badge locks again, so it reflects the present
  // state and isn't kept once earned.
  seed_.Suspense("QOPEN1", 10);
  EXPECT_FALSE(Unlocked(State(), "zerosusp"));
}

TEST_F(StateDocumentTest, CongregationBadgeAtFiveMembersWithTheGroupWordInLowerCase) {
  int64_t g = seed_.Group("Zone A");
  // Four members stay one below the threshold, and the fifth added further down unlocks the badge.
  for (int i = 0; i < 4; ++i) seed_.Member("M" + std::to_string(i), g);
  json b = Badge(State(), "community");
  EXPECT_FALSE(b["unlocked"].get<bool>());
  EXPECT_EQ(b["desc"], "5 or more active members registered in fellowships");
  seed_.Member("Fifth", g);
  b = Badge(State(), "community");
  EXPECT_TRUE(b["unlocked"].get<bool>());
  // Compares the whole object, so an extra or missing member fails as well as a wrong value.
  EXPECT_EQ(b, json({{"id", "community"},
                     {"icon", "users"},
                     {"title", "Growing Congregation"},
                     {"desc", "5 or more active members registered in fellowships"},
                     {"unlocked", true},
                     {"color", "#e11d48"}}));
}

TEST_F(StateDocumentTest, FundBadgesAtTheirThresholdsUseTheSettingsWords) {
  // One receipt probes two thresholds: harambee is exactly 50,000 and unlocks its badge, while
  // tithe is one cent under 20,000 and stays locked.
  seed_.Receipt("M-Pesa", {19999.99, 0, 50000, 0, 0}, "QFUND1");
  json s = State();
  EXPECT_EQ(Badge(s, "builder50k"), json({{"id", "builder50k"},
                                          {"icon", "trophy"},
                                          {"title", "KES 50,000 Building & Harambee"},
                                          {"desc", "Reached KES 50,000 toward Building & Harambee"},
                                          {"unlocked", true},
                                          {"color", "#d97706"}}));
  EXPECT_EQ(Badge(s, "tithe20k"), json({{"id", "tithe20k"},
                                        {"icon", "coins"},
                                        {"title", "KES 20,000 Tithe"},
                                        {"desc", "Surpassed KES 20,000 in Tithe"},
                                        {"unlocked", false},
                                        {"color", "#059669"}}));
  EXPECT_EQ(Badge(s, "shield")["desc"], "Every M-Pesa code is checked so it cannot be recorded twice");
  EXPECT_EQ(Badge(s, "zerosusp")["title"], "All Payments Matched");
  // One more cent brings tithe to exactly 20,000, which is enough: the threshold is inclusive even
  // though the description says "Surpassed".
  seed_.Receipt("Cash Envelope", {0.01, 0, 0, 0, 0});
  EXPECT_TRUE(Unlocked(State(), "tithe20k"));
}

TEST_F(StateDocumentTest, ListsCarryTheirColumnsAndOrder) {
  int64_t ga = seed_.Group("Zone A", "Elder Kamau");
  int64_t gb = seed_.Group("Zone B");
  int64_t ann = seed_.Member("Ann", ga, "254711000001");
  int64_t ben = seed_.Member("Ben", gb, "254711000002");
  seed_.Receipt("Cash Envelope", {100, 0, 0, 0, 0}, "", ann);
  seed_.Receipt("M-Pesa", {0, 300, 0, 0, 0}, "QREF300", ben);
  int64_t c = seed_.Campaign("Sanctuary", 100000);
  // The last two numbers are the amounts pledged and paid. Ann has paid more than she pledged and
  // Ben has pledged nothing, the two edge cases for balance and percentage.
  seed_.Pledge(c, ann, 1000, 1200);
  seed_.Pledge(c, ben, 0, 50);

  json s = State();
  ASSERT_EQ(s["districts"].size(), 2u);
  // The group added last comes first. Its 300 is Ben's receipt, credited to the group through his
  // membership, and a group without a leader carries an empty text.
  EXPECT_EQ(s["districts"][0], json({{"id", gb}, {"name", "Zone B"}, {"leader", ""}, {"memberCount", 1},
                                     {"totalKES", 300.0}, {"active", true}}));
  EXPECT_EQ(s["districts"][1]["leader"], "Elder Kamau");

  ASSERT_EQ(s["members"].size(), 2u);
  // Members are listed newest first too. Codes count up from MBR-1001 in the order of seeding, so
  // Ben has 1002.
  EXPECT_EQ(s["members"][0], json({{"id", ben}, {"code", "MBR-1002"}, {"name", "Ben"}, {"phone", "254711000002"},
                                   {"district", "Zone B"}, {"role", "Member"}, {"lifetimeKES", 300.0},
                                   {"active", true}, {"districtID", gb}}));

  ASSERT_EQ(s["receipts"].size(), 2u);
  EXPECT_EQ(s["receipts"][0]["receiptNo"], "RCT-100002");
  EXPECT_EQ(s["receipts"][0]["createdAt"], "2026-03-01 10:00");
  EXPECT_EQ(s["receipts"][0]["txRef"], "QREF300");
  EXPECT_EQ(s["receipts"][1]["txRef"], "");
  EXPECT_EQ(s["receipts"][0]["offeringKES"], 300.0);
  EXPECT_EQ(s["receipts"][0]["totalKES"], 300.0);

  ASSERT_EQ(s["pledges"].size(), 2u);
  // Overpayment isn't clamped here: 1000 - 1200 gives a balance of -200, and 1200 of 1000 is 120
  // percent, unlike the campaign progress, which stops at 100.
  EXPECT_EQ(s["pledges"][0], json({{"code", "MBR-1001"}, {"name", "Ann"}, {"district", "Zone A"},
                                   {"pledgedKES", 1000.0}, {"paidKES", 1200.0}, {"balanceKES", -200.0},
                                   {"pct", 120.0}, {"dueDate", "2026-12-31"}}));
  // A pledge of 0 with 50 paid must give 0 percent and not a division by zero.
  EXPECT_EQ(s["pledges"][1]["pct"], 0);
}

TEST_F(StateDocumentTest, SuspenseSmsAttendanceAndWelfareRows) {
  // The matched row is seeded before the open one, so the open row leading the list can't be
  // explained by insertion order alone.
  seed_.Suspense("QM1", 50, "MATCHED");
  seed_.Suspense("QO1", 75.5);
  // The time is stored with seconds, but the document shows it to the minute: 08:09:10 becomes
  // 08:09.
  seed_.Sms("254711000111", "Thank you Ann", "SENT", "2026-03-02 08:09:10");
  seed_.Attendance("2026-03-08", 40, 2, "Jane", "Open");
  seed_.Welfare("2026-03-09", "Mary", 800);
  json s = State();
  ASSERT_EQ(s["suspense"].size(), 2u);
  EXPECT_EQ(s["suspense"][0]["txRef"], "QO1");  // open rows first
  EXPECT_EQ(s["suspense"][0]["amountKES"], 75.5);
  EXPECT_EQ(s["suspense"][0]["phone"], "254711000111");
  EXPECT_EQ(s["suspense"][0]["sender"], "JANE DOE");
  EXPECT_EQ(s["suspense"][0]["hint"], "TITHE");
  EXPECT_EQ(s["suspense"][1]["status"], "MATCHED");
  EXPECT_EQ(s["sms"][0], json({{"phone", "254711000111"}, {"status", "SENT"}, {"createdAt", "2026-03-02 08:09"},
                               {"message", "Thank you Ann"}}));
  const json& a = s["attendance"][0];
  EXPECT_EQ(a["menCount"], 40);
  EXPECT_EQ(a["visitorsCount"], 2);
  // The total is worked out from the seeded counts, 40 men and 2 visitors.
  EXPECT_EQ(a["totalCount"], 42);
  EXPECT_EQ(a["firstVisitorName"], "Jane");
  EXPECT_EQ(a["followupStatus"], "Open");
  // The row holds two visitors but the figure is 1, so it counts open follow-ups and not people.
  EXPECT_EQ(s["openVisitorsCount"], 1);
  EXPECT_EQ(s["lastAttendanceTotal"], 42);
  EXPECT_EQ(s["welfarePayouts"][0]["beneficiaryName"], "Mary");
  EXPECT_EQ(s["welfarePayouts"][0]["amountKES"], 800.0);
  EXPECT_EQ(s["totalWelfarePaidKES"], 800.0);
}

TEST_F(StateDocumentTest, GrowingListsAreCappedToTheNewestRows) {
  // One row more than the cap of 40, so exactly the oldest one drops out and the list must end
  // with number 2.
  for (int i = 1; i <= 41; ++i) {
    seed_.Receipt("Cash Envelope", {0, static_cast<double>(i), 0, 0, 0});
    seed_.Sms("254711000111", "Message " + std::to_string(i));
  }
  for (int i = 1; i <= 61; ++i) {
    char date[16];
    // Turns i into a date with days 1 to 28, which are valid in every month. 28 gives 2026-01-28,
    // 29 gives 2026-02-01 and 61 gives 2026-03-05, so dates rise with i and newest first means
    // highest i first.
    std::snprintf(date, sizeof date, "2026-%02d-%02d", 1 + (i - 1) / 28, 1 + (i - 1) % 28);
    seed_.Attendance(date, i);
    seed_.Welfare(date, "Beneficiary " + std::to_string(i), i);
  }
  json s = State();
  ASSERT_EQ(s["receipts"].size(), 40u);
  EXPECT_EQ(s["receipts"][0]["receiptNo"], "RCT-100041");
  EXPECT_EQ(s["receipts"][39]["receiptNo"], "RCT-100002");
  ASSERT_EQ(s["sms"].size(), 40u);
  EXPECT_EQ(s["sms"][0]["message"], "Message 41");
  EXPECT_EQ(s["sms"][39]["message"], "Message 2");
  // Attendance and welfare have a larger cap of 60, so 61 rows again lose just the first.
  ASSERT_EQ(s["attendance"].size(), 60u);
  EXPECT_EQ(s["attendance"][0]["menCount"], 61);
  EXPECT_EQ(s["attendance"][59]["menCount"], 2);
  ASSERT_EQ(s["welfarePayouts"].size(), 60u);
  EXPECT_EQ(s["welfarePayouts"][0]["amountKES"], 61.0);
  EXPECT_EQ(s["welfarePayouts"][59]["beneficiaryName"], "Beneficiary 2");
  // The cap applies to the list alone; the count still covers all 41 receipts.
  EXPECT_EQ(s["kpis"]["receiptCount"], 41);

  // The newest receipt is the one rendered, in both forms.
  std::string html = s["latestReceiptHTML"];
  std::string thermal = s["latestThermal"];
  EXPECT_NE(html.find("RCT-100041"), std::string::npos);
  EXPECT_NE(thermal.find("RCT-100041"), std::string::npos);
  // The receipt before it must not appear, which shows that a single receipt was rendered and not
  // the list.
  EXPECT_EQ(html.find("RCT-100040"), std::string::npos);
}

}  // namespace
}  // namespace orvela
