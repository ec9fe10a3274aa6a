/*
 * Checks how attendance and welfare entries are cleaned, completed with defaults or refused before
 * they are stored. The fixture passes an entry to the store through Add, which keeps the new id
 * and the refusal's text, and the tests then read the row back with plain SQL to see what was
 * really written. Refusals are checked from both sides, by the message given and by the table
 * staying empty. Each test has its own database, but the cases inside one test share it.
 */
#include <gtest/gtest.h>

#include "base/Text.h"
#include "ledger/OrvelaDB.h"
#include "support/TempDir.h"

namespace orvela {
namespace {

class RecordsTest : public ::testing::Test {
 protected:
  // Attendance fills this by position, seven texts and then five counts, so the order of the
  // members must match the order of the values returned there.
  struct StoredAttendance {
    std::string date, name, visitorName, visitorPhone, invitedBy, status, notes;
    int64_t men = 0, women = 0, youth = 0, children = 0, visitors = 0;
  };

  StoredAttendance Attendance(int64_t id) {
    auto q = db_.OpenQuery("SELECT * FROM service_attendance WHERE id = :id;", {{":id", id}});
    // An EXPECT and not an ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that has one to return.
    EXPECT_FALSE(q->Eof());
    return {q->Text("service_date"),  q->Text("service_name"),      q->Text("first_visitor_name"),
            q->Text("first_visitor_phone"), q->Text("invited_by"), q->Text("followup_status"),
            q->Text("notes"),         q->Int("men_count"),           q->Int("women_count"),
            q->Int("youth_count"),    q->Int("children_count"),      q->Int("visitors_count")};
  }
  // Records the entry as the store does, leaving the value (the new id, 0 when refused) in id and
  // the refusal's text (empty when recorded) in error_.
  bool Add(const AttendanceEntry& e, int64_t& id) { return Keep(db_.AddAttendance(e), id); }
  bool Add(const WelfareEntry& w, int64_t& id) { return Keep(db_.AddWelfare(w), id); }
  bool Keep(const Outcome<int64_t>& added, int64_t& id) {
    id = added.value;
    error_ = added.Message();
    return static_cast<bool>(added);
  }
  // The table name is joined into the text because SQL parameters can stand for values only, not
  // for names.
  int64_t Rows(const char* table) {
    auto q = db_.OpenQuery(std::string("SELECT COUNT(*) AS n FROM ") + table + ";");
    return q->Int("n");
  }

  test::TempDir dir_;
  OrvelaDB db_{dir_.Dir() + "data/orvela_vinto.sqlite3"};
  // Neither -1 here nor "stale" below is a value that Add leaves behind, so a check can tell that
  // both were really written.
  int64_t id_ = -1;
  std::string error_ = "stale";
};

TEST_F(RecordsTest, AttendanceFillsDefaultsTrimsAndNormalisesTheVisitorPhone) {
  AttendanceEntry e;
  e.men = 12;
  e.women = 20;
  e.youth = 7;
  e.children = 9;
  e.visitors = 2;
  e.firstVisitorName = "  Jane Wanjiku ";
  // Spaces and hyphens go, and the leading 0 gives way to the country code: 0712345678 becomes
  // 254712345678.
  e.firstVisitorPhone = "0712 345-678";
  e.invitedBy = " Mama Grace ";
  e.notes = "\tRainy morning ";
  ASSERT_TRUE(Add(e, id_)) << error_;
  EXPECT_EQ(error_, "");
  StoredAttendance a = Attendance(id_);
  EXPECT_EQ(a.date, NowLocal("%Y-%m-%d"));
  EXPECT_EQ(a.name, "Sunday Main Service");
  EXPECT_EQ(a.visitorName, "Jane Wanjiku");
  EXPECT_EQ(a.visitorPhone, "254712345678");
  EXPECT_EQ(a.invitedBy, "Mama Grace");
  EXPECT_EQ(a.notes, "Rainy morning");
  // No status was given; it is Open because there are visitors to follow up.
  EXPECT_EQ(a.status, "Open");
  EXPECT_EQ(a.men + a.women + a.youth + a.children + a.visitors, 50);
}

TEST_F(RecordsTest, AttendanceKeepsAGivenDateServiceNameAndStatusTrimmed) {
  AttendanceEntry e;
  e.serviceDate = " 2026-04-05 ";
  e.serviceName = " Easter Service ";
  // One count above 0 is needed, or the entry would be refused before its texts mattered.
  e.women = 3;
  e.followupStatus = "  Called twice ";
  ASSERT_TRUE(Add(e, id_)) << error_;
  StoredAttendance a = Attendance(id_);
  EXPECT_EQ(a.date, "2026-04-05");
  EXPECT_EQ(a.name, "Easter Service");
  EXPECT_EQ(a.status, "Called twice");
}

TEST_F(RecordsTest, AttendanceWithNoCountsIsRefusedEvenWithAVisitorName) {
  AttendanceEntry e;
  e.firstVisitorName = "Jane Wanjiku";
  // A negative count is no attendance, and the visitor's name does not help: a named visitor
  // counts as 1 only in an entry that some group's count has already made acceptable.
  e.men = -4;
  EXPECT_FALSE(Add(e, id_));
  EXPECT_EQ(error_, "Please enter attendance counts greater than 0 for at least one group.");
  EXPECT_EQ(id_, 0);
  EXPECT_EQ(Rows("service_attendance"), 0);
}

TEST_F(RecordsTest, AttendanceFollowUpStatusAndVisitorCountRules) {
  struct Case {
    const char* what;
    int32_t men, women, visitors;
    const char* visitorName;
    const char* expectStatus;
    int64_t expectMen, expectVisitors;
    // The cases share one database, so their order matters: the figure runs 0, 1, 1, 2, rising
    // only with the two rows stored as Open.
    int32_t openFollowupsAfter;  // cumulative
  };
  const Case cases[] = {
      {"40 men, no status", 40, 0, 0, "", "Completed", 40, 0, 0},
      {"two visitors, no status", 0, 0, 2, "", "Open", 0, 2, 1},
      {"negative men stored as 0", -3, 5, 0, "", "Completed", 0, 0, 1},
      {"named visitor with count 0 counts as 1", 10, 0, 0, "Peter Otieno", "Open", 10, 1, 2},
  };
  for (const Case& c : cases) {
    AttendanceEntry e;
    e.men = c.men;
    e.women = c.women;
    e.visitors = c.visitors;
    e.firstVisitorName = c.visitorName;
    ASSERT_TRUE(Add(e, id_)) << c.what << ": " << error_;
    StoredAttendance a = Attendance(id_);
    EXPECT_EQ(a.status, c.expectStatus) << c.what;
    EXPECT_EQ(a.men, c.expectMen) << c.what;
    EXPECT_EQ(a.visitors, c.expectVisitors) << c.what;
    // Ties the stored status to the dashboard, which must leave the Completed rows out of its
    // follow-up figure.
    EXPECT_EQ(db_.LoadDashboardFigures().openFollowups, c.openFollowupsAfter) << c.what;
  }
}

TEST_F(RecordsTest, NewIdIsTheHighestIdOfTheTable) {
  AttendanceEntry e;
  e.men = 1;
  int64_t first = 0;
  ASSERT_TRUE(Add(e, first));
  ASSERT_TRUE(Add(e, id_));
  EXPECT_EQ(id_, first + 1);
  auto q = db_.OpenQuery("SELECT MAX(id) AS m FROM service_attendance;");
  EXPECT_EQ(q->Int("m"), id_);
  // Releases the finished read so that no statement is still open on the store while the welfare
  // rows are written.
  q.reset();

  // Welfare ids follow the same rule in a table of their own; first is used again for the first
  // payout.
  WelfareEntry w;
  w.beneficiaryName = "Mary";
  w.amount = 100;
  ASSERT_TRUE(Add(w, first));
  ASSERT_TRUE(Add(w, id_));
  EXPECT_EQ(id_, first + 1);
}

TEST_F(RecordsTest, WelfareRefusesABlankNameAndAmountsUpToNineThousandthsOfAShilling) {
  struct Case {
    const char* name;
    double amount;
    const char* error;
  };
  // The blank name comes with a valid amount, and the bad amounts with a valid name, so each case
  // can be refused for one reason only.
  const Case cases[] = {
      {"  ", 500, "Please enter the beneficiary's full name."},
      {"Mary Achieng", 0.009, "Please enter a welfare support amount greater than KES 0."},
      {"Mary Achieng", 0, "Please enter a welfare support amount greater than KES 0."},
      {"Mary Achieng", -50, "Please enter a welfare support amount greater than KES 0."},
  };
  for (const Case& c : cases) {
    WelfareEntry w;
    w.beneficiaryName = c.name;
    w.amount = c.amount;
    EXPECT_FALSE(Add(w, id_)) << c.amount;
    EXPECT_EQ(error_, c.error);
    EXPECT_EQ(id_, 0);
  }
  EXPECT_EQ(Rows("welfare_payouts"), 0);
}

TEST_F(RecordsTest, WelfareOfOneCentIsStoredWithDefaultsAndTrimmedTexts) {
  WelfareEntry w;
  w.beneficiaryName = " Mary Achieng ";
  w.beneficiaryPhone = "+254 712 000 111";
  // The smallest amount accepted: 0.009 is refused in the test above, so the limit lies between
  // the two and one cent must pass.
  w.amount = 0.01;
  w.approvedBy = " Pastor ";
  w.referenceNote = " Hospital bill ";
  ASSERT_TRUE(Add(w, id_)) << error_;
  auto q = db_.OpenQuery("SELECT * FROM welfare_payouts WHERE id = :id;", {{":id", id_}});
  ASSERT_FALSE(q->Eof());
  EXPECT_EQ(q->Text("payout_date"), NowLocal("%Y-%m-%d"));
  EXPECT_EQ(q->Text("beneficiary_name"), "Mary Achieng");
  EXPECT_EQ(q->Text("beneficiary_phone"), "254712000111");
  // The entry set no category and no date, so both come from the store's defaults.
  EXPECT_EQ(q->Text("category"), "Emergency");
  EXPECT_DOUBLE_EQ(q->Double("amount_kes"), 0.01);
  EXPECT_EQ(q->Text("approved_by"), "Pastor");
  EXPECT_EQ(q->Text("reference_note"), "Hospital bill");
}

}  // namespace
}  // namespace orvela
