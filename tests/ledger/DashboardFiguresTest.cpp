/*
 * Tests the totals and counts shown on the dashboard, and the queue of text messages behind one of
 * them. Each test starts with an empty database, adds rows through seed_ and reads the figures
 * with LoadDashboardFigures. Figures are read again after rows change, so they have to follow the
 * tables at once. The rows are chosen so that some must be left out, such as inactive campaigns,
 * finished follow-ups and sent messages.
 */
#include <gtest/gtest.h>

#include "ledger/OrvelaDB.h"
#include "support/LedgerSeed.h"
#include "support/TempDir.h"

namespace orvela {
namespace {

// The order of the members matters: db_ needs the path from dir_, and seed_ needs db_. They are
// destroyed in reverse, so the database closes before its folder object goes.
class DashboardFiguresTest : public ::testing::Test {
 protected:
  test::TempDir dir_;
  OrvelaDB db_{dir_.Dir() + "data/orvela_vinto.sqlite3"};
  test::LedgerSeed seed_{db_};
};

// Tables without rows must read as zero, not as an error or an unset number.
TEST_F(DashboardFiguresTest, EmptyLedgerGivesEveryFigureZero) {
  DashboardFigures f = db_.LoadDashboardFigures();
  EXPECT_EQ(f.total, 0);
  EXPECT_EQ(f.tithe + f.offering + f.harambee + f.welfare + f.thanksgiving, 0);
  EXPECT_EQ(f.mpesa + f.cash + f.bankOther, 0);
  EXPECT_EQ(f.projectTarget, 0);
  EXPECT_EQ(f.raised, 0);
  EXPECT_EQ(f.memberCount, 0);
  EXPECT_EQ(f.receiptCount, 0);
  EXPECT_EQ(f.openSuspense, 0);
  EXPECT_EQ(f.queuedSms, 0);
  EXPECT_EQ(f.lastAttendance, 0);
  EXPECT_EQ(f.openFollowups, 0);
  EXPECT_EQ(f.welfarePaid, 0);
}

TEST_F(DashboardFiguresTest, FundTotalsAndModeSplitWithModesMatchedByTheirLetters) {
  // The five amounts are tithe, offering, harambee, welfare and thanksgiving, in that order. Both
  // ways of splitting the money must reach the same 200: by fund 100 + 50 + 25 + 5 + 20, by mode
  // 120 + 50 + 30.
  seed_.Receipt("M-Pesa", {100, 0, 0, 0, 0}, "QA1");
  seed_.Receipt("Cash Envelope", {0, 50, 0, 0, 0});
  seed_.Receipt("Bank Transfer", {0, 0, 25, 5, 0});
  seed_.Receipt("m-pesa", {0, 0, 0, 0, 20});  // stored by an earlier release, spelled its own way
  DashboardFigures f = db_.LoadDashboardFigures();
  EXPECT_EQ(f.receiptCount, 4);
  EXPECT_DOUBLE_EQ(f.total, 200);
  EXPECT_DOUBLE_EQ(f.tithe, 100);
  EXPECT_DOUBLE_EQ(f.offering, 50);
  EXPECT_DOUBLE_EQ(f.harambee, 25);
  EXPECT_DOUBLE_EQ(f.welfare, 5);
  EXPECT_DOUBLE_EQ(f.thanksgiving, 20);
  EXPECT_DOUBLE_EQ(f.mpesa, 120);  // "m-pesa" counts as M-Pesa
  EXPECT_DOUBLE_EQ(f.cash, 50);
  EXPECT_DOUBLE_EQ(f.bankOther, 30);
}

TEST_F(DashboardFiguresTest, TargetAndRaisedComeFromTheActiveCampaignOnly) {
  int64_t g = seed_.Group("Zone A");
  int64_t m1 = seed_.Member("Ann", g);
  int64_t m2 = seed_.Member("Ben", g);
  int64_t old = seed_.Campaign("Old roof", 10000, false);
  // This pledge has 4,000 paid, but its campaign is not active, so neither the target nor the sum
  // raised may show it.
  seed_.Pledge(old, m1, 5000, 4000);
  EXPECT_EQ(db_.LoadDashboardFigures().projectTarget, 0);
  EXPECT_EQ(db_.LoadDashboardFigures().raised, 0);

  int64_t now = seed_.Campaign("Sanctuary", 250000);
  seed_.Pledge(now, m1, 20000, 1500);
  seed_.Pledge(now, m2, 10000, 2500.5);
  DashboardFigures f = db_.LoadDashboardFigures();
  EXPECT_DOUBLE_EQ(f.projectTarget, 250000);
  // Raised is the money paid, 1,500 + 2,500.50, not the 30,000 pledged.
  EXPECT_DOUBLE_EQ(f.raised, 4000.5);
  EXPECT_EQ(f.memberCount, 2);
}

TEST_F(DashboardFiguresTest, CountsOfOpenSuspenseQueuedSmsAndWelfarePaid) {
  // Leaving out the status seeds an open item, so QS1 and QS3 count and the matched QS2 does not.
  seed_.Suspense("QS1", 100);
  seed_.Suspense("QS2", 100, "MATCHED");
  seed_.Suspense("QS3", 100);
  seed_.Sms("254711000111", "Thanks", "QUEUED");
  seed_.Sms("254711000111", "Thanks", "SENT");
  seed_.Welfare("2026-03-01", "Mary", 1500);
  seed_.Welfare("2026-03-02", "John", 250.25);
  DashboardFigures f = db_.LoadDashboardFigures();
  EXPECT_EQ(f.openSuspense, 2);
  EXPECT_EQ(f.queuedSms, 1);
  EXPECT_DOUBLE_EQ(f.welfarePaid, 1750.25);
}

TEST_F(DashboardFiguresTest, LastAttendanceIsTheLatestServiceDateWithTheNewestRowBreakingTies) {
  // The rows are not in date order: the last one added has the oldest date, so taking the newest
  // row alone would give 90. The figure includes visitors, 55 + 2 = 57.
  seed_.Attendance("2026-03-08", 40);
  seed_.Attendance("2026-03-15", 70, 0, "", "Completed");
  seed_.Attendance("2026-03-15", 55, 2, "", "Completed");  // same date, newer row: 57
  seed_.Attendance("2026-03-01", 90);
  EXPECT_EQ(db_.LoadDashboardFigures().lastAttendance, 57);
}

TEST_F(DashboardFiguresTest, OpenFollowUpsCountVisitorRowsWhoseStatusIsNotAFinishedWord) {
  struct Row {
    int64_t visitors;
    const char* visitor;
    const char* status;
    bool open;
  };
  // A row is open when it has a visitor, by count or by name, and its status is not a finished
  // word. Statuses are compared trimmed and without regard to case, and free text such as "Called
  // once" stays open.
  const Row rows[] = {
      {2, "", "Open", true},
      {0, "Jane Wanjiku", "Called once", true},  // a named visitor counts even with a count of 0
      {1, "", " joined fellowship ", false},
      {1, "", "completed", false},
      {3, "", "Done", false},
      {1, "", "CLOSED", false},
      {1, "", "Joined", false},
      {1, "", "No Visitors", false},
      {0, "", "Open", false},  // no visitor at all
  };
  int expected = 0;
  for (const Row& r : rows) {
    seed_.Attendance("2026-03-01", 10, r.visitors, r.visitor, r.status);
    expected += r.open ? 1 : 0;
  }
  // Guards the table itself: with a fixed 2, an edit to the rows cannot quietly change what is
  // being tested.
  EXPECT_EQ(expected, 2);
  EXPECT_EQ(db_.LoadDashboardFigures().openFollowups, expected);
}

TEST_F(DashboardFiguresTest, MarkingSentTouchesOnlyTheNamedQueuedMessages) {
  EXPECT_TRUE(db_.QueuedSmsMessages().empty());
  int64_t a = seed_.Sms("254711000111", "A", "QUEUED");
  int64_t b = seed_.Sms("254711000222", "B", "SENT");
  int64_t c = seed_.Sms("254711000333", "C", "QUEUED");
  auto queued = db_.QueuedSmsMessages();
  // The elements are read by index below, so a wrong size has to end the test here.
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[0].id, a);
  EXPECT_EQ(queued[0].phone, "254711000111");
  EXPECT_EQ(queued[0].message, "A");
  EXPECT_EQ(queued[1].id, c);

  // The return value counts messages that changed from queued to sent. Of the two ids only a was
  // queued, so the result is 1 and c stays in the queue.
  EXPECT_EQ(db_.MarkSmsSent({a, b}), 1) << "an already sent message is not counted again";
  EXPECT_EQ(db_.LoadDashboardFigures().queuedSms, 1);
  ASSERT_EQ(db_.QueuedSmsMessages().size(), 1u);
  EXPECT_EQ(db_.QueuedSmsMessages()[0].id, c);
  // An empty list is valid input and changes nothing.
  EXPECT_EQ(db_.MarkSmsSent({}), 0);
}

}  // namespace
}  // namespace orvela
