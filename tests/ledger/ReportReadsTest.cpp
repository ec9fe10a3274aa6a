// The reads behind the report documents: each kind reads the rows it shows and nothing else, and
// the rows come back whole, typed and in the report's order.
#include <gtest/gtest.h>

#include "ledger/OrvelaDB.h"
#include "ledger/ReportReads.h"
#include "support/LedgerSeed.h"
#include "support/TempDir.h"

namespace orvela {
namespace {

// The tests rely on the order of seeding: Mary and Paul become members 1 and 2 with codes MBR-1001
// and MBR-1002, and the receipts are numbered RCT-100001 to RCT-100003. Add new rows after the
// existing ones.
class ReportReadsTest : public ::testing::Test {
 protected:
  // Two groups, two members, an active campaign with one pledge; one receipt each for the
  // members and one for a visitor.
  void SetUp() override {
    int64_t anne = seed_.Group("St. Anne", "Grace");
    int64_t jude = seed_.Group("St. Jude");
    seed_.Member("Mary", anne, "254712345678");
    seed_.Member("Paul", jude);
    int64_t roof = seed_.Campaign("Roof", 1000);
    // Member 2 is Paul. He has paid 600 on a promise of 500, so a read that capped the payment at
    // the promise would show.
    seed_.Pledge(roof, 2, 500, 600, "2026-06-30");
    // The amounts go by position: tithe, offering, harambee, welfare, thanksgiving. Mary therefore
    // gives 100 and 50, 150 in all.
    seed_.Receipt("M-Pesa", {100, 0, 50, 0, 0}, "QA1", 1);
    seed_.Receipt("Cash Envelope", {0, 20, 0, 0, 0}, "", 2);
    // With neither code nor member, this gift of 10 counts in the register and the overall figures
    // but belongs to no statement and no group.
    seed_.Receipt("Bank", {0, 0, 0, 5, 5});
  }

  test::TempDir dir_;
  OrvelaDB db_{dir_.Dir() + "data/orvela_vinto.sqlite3"};
  test::LedgerSeed seed_{db_};
};

TEST_F(ReportReadsTest, EachKindReadsOnlyTheRowsItShows) {
  struct Case {
    const char* kind;
    ReportKind expected;
    size_t receipts;
    bool member;
    const char* campaignTitle;
    size_t pledges;
    size_t groups;
  } cases[] = {
      {"register", ReportKind::Register, 3, false, "", 0, 0},
      {"pledges", ReportKind::Pledges, 0, false, "Roof", 1, 0},
      {"member", ReportKind::MemberStatement, 1, true, "", 0, 0},
      {"certificate", ReportKind::Certificate, 1, true, "", 0, 0},
      {"summary", ReportKind::Summary, 0, false, "", 0, 2},
      {"Register", ReportKind::Summary, 0, false, "", 0, 2},  // kinds match exactly
  };
  for (const Case& c : cases) {
    // The 1 is read according to the kind, as a campaign for the pledges and a member for the
    // statement and certificate; the register and the summary give all their rows regardless. Text
    // that matches no kind falls back to the summary.
    ReportValues v = ReadReport(db_, ReportKindFromText(c.kind), 1);
    EXPECT_EQ(v.kind, c.expected) << c.kind;
    EXPECT_EQ(v.receipts.size(), c.receipts) << c.kind;
    EXPECT_EQ(v.member.has_value(), c.member) << c.kind;
    EXPECT_EQ(v.campaignTitle, c.campaignTitle) << c.kind;
    EXPECT_EQ(v.pledges.size(), c.pledges) << c.kind;
    EXPECT_EQ(v.groups.size(), c.groups) << c.kind;
    // Every kind carries the settings and the figures for its frame.
    EXPECT_EQ(v.settings.churchName, "Our Church / Parish") << c.kind;
    EXPECT_EQ(v.figures.receiptCount, 3) << c.kind;
  }
}

TEST_F(ReportReadsTest, MemberRowsAreTypedAndAMissingMemberIsNothing) {
  ReportValues v = ReadReport(db_, ReportKind::MemberStatement, 0);
  EXPECT_EQ(v.memberId, 1);  // below 1 reports on member 1
  ASSERT_TRUE(v.member);
  EXPECT_EQ(v.member->fullName, "Mary");
  EXPECT_EQ(v.member->code, "MBR-1001");
  EXPECT_EQ(v.member->phone, "254712345678");
  EXPECT_EQ(v.member->groupName, "St. Anne");
  ASSERT_EQ(v.receipts.size(), 1u);
  const ReceiptRecord& r = v.receipts[0];
  EXPECT_EQ(r.receiptNo, "RCT-100001");
  EXPECT_EQ(r.paymentMode, "M-Pesa");
  EXPECT_EQ(r.txRef, "QA1");
  EXPECT_EQ(r.funds.tithe, 100);
  EXPECT_EQ(r.funds.harambee, 50);
  EXPECT_EQ(r.totalKes, 150);

  // An id of 1 or more is kept even when no such member exists. The report then comes back without
  // a member or receipts, and whoever uses it must check member before reading it.
  ReportValues nobody = ReadReport(db_, ReportKind::Certificate, 42);
  EXPECT_EQ(nobody.memberId, 42);
  EXPECT_FALSE(nobody.member);
  EXPECT_TRUE(nobody.receipts.empty());
}

TEST_F(ReportReadsTest, PledgeAndGroupRowsInReportOrder) {
  ReportValues pledges = ReadReport(db_, ReportKind::Pledges, 1);
  ASSERT_EQ(pledges.pledges.size(), 1u);
  const PledgeRow& p = pledges.pledges[0];
  EXPECT_EQ(p.memberCode, "MBR-1002");
  EXPECT_EQ(p.fullName, "Paul");
  EXPECT_EQ(p.groupName, "St. Jude");
  EXPECT_EQ(p.pledgedKes, 500);
  EXPECT_EQ(p.paidKes, 600);
  // The seed did store a due date, 2026-06-30; the read leaves the field empty, so an empty value
  // here does not mean that the pledge has none.
  EXPECT_EQ(p.dueDate, "");  // the report does not show it

  ReportValues summary = ReadReport(db_, ReportKind::Summary, 1);
  ASSERT_EQ(summary.groups.size(), 2u);
  EXPECT_EQ(summary.groups[0].name, "St. Anne");
  EXPECT_EQ(summary.groups[0].leader, "Grace");
  // Only receipts of the group's own members count: 150 from Mary here and 20 from Paul below. The
  // visitor's 10 is in neither, so the groups add up to 170 of the 180 received.
  EXPECT_EQ(summary.groups[0].totalKes, 150);
  EXPECT_EQ(summary.groups[1].name, "St. Jude");
  EXPECT_EQ(summary.groups[1].totalKes, 20);
}

TEST_F(ReportReadsTest, RegisterExportIsNewestFirstWithTheFundLabels) {
  RegisterExport e = ReadRegisterExport(db_);
  EXPECT_EQ(e.settings.fund1Label, "Tithe");
  std::vector<std::string> numbers;
  for (const ReceiptRecord& r : e.receipts) numbers.push_back(r.receiptNo);
  // Compared as a whole list, so a missing, repeated or misplaced receipt fails alike.
  EXPECT_EQ(numbers, (std::vector<std::string>{"RCT-100003", "RCT-100002", "RCT-100001"}));
  // The newest receipt is the visitor's, the only one with welfare money, which shows that the
  // amounts moved with their numbers when the order was reversed.
  EXPECT_EQ(e.receipts[0].funds.welfare, 5);
  EXPECT_EQ(e.receipts[0].txRef, "");  // stored NULL
}

}  // namespace
}  // namespace orvela
