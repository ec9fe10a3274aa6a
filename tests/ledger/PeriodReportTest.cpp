// A report for a chosen period counts exactly the gifts of that period: the first and the last day
// in, the days either side out, voided receipts out, and a gift counted on the day it was given
// (its back-dated day) rather than the day it was typed in.
#include <gtest/gtest.h>

#include <map>

#include "documents/ReportDocuments.h"
#include "ledger/OrvelaDB.h"
#include "ledger/ReportReads.h"
#include "support/LedgerSeed.h"
#include "support/TempDir.h"

namespace orvela {
namespace {

class PeriodReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int64_t anne = seed_.Group("St. Anne");
    int64_t jude = seed_.Group("St. Jude");
    mary_ = seed_.Member("Mary", anne);
    paul_ = seed_.Member("Paul", jude);
    Seed("2026-02-28 23:59:59", {1, 0, 0, 0, 0}, mary_);         // the day before
    Seed("2026-03-01 00:00:00", {10, 0, 0, 0, 0}, mary_);        // the first day
    voided_ = Seed("2026-03-15 12:00:00", {0, 100, 0, 0, 0}, paul_);
    Seed("2026-03-31 23:59:59", {0, 0, 0, 1000, 0}, paul_);      // the last day
    Seed("2026-04-01 00:00:00", {0, 0, 0, 0, 10000}, mary_);     // the day after
    ASSERT_TRUE(db_.VoidReceipt(voided_, "Entered twice", "Treasurer"));
    // Typed in today, given on 20 March.
    Gift late;
    late.memberId = mary_;
    late.paymentMode = "Cash Envelope";
    late.funds.harambee = 20000;
    late.paidAt = "2026-03-20";
    ASSERT_TRUE(db_.RecordReceipt(late));
  }

  std::string Seed(const std::string& at, std::array<double, 5> funds, int64_t memberId) {
    test::SeedReceipt r;
    r.createdAt = at;
    r.funds = funds;
    r.memberId = memberId;
    return seed_.Receipt(r);
  }

  Period March() {
    auto march = ResolvePeriod({"month", "", "", "2026-03", 0}, 1);
    EXPECT_TRUE(march);
    return march.value;
  }

  test::TempDir dir_;
  OrvelaDB db_{dir_.Dir() + "data/orvela_vinto.sqlite3"};
  test::LedgerSeed seed_{db_};
  int64_t mary_ = 0;
  int64_t paul_ = 0;
  std::string voided_;
};

TEST_F(PeriodReportTest, FiguresAreTheLiveGiftsOfThePeriodAlone) {
  DashboardFigures f = db_.LoadDashboardFigures(March());
  EXPECT_EQ(f.receiptCount, 3);
  EXPECT_EQ(f.tithe, 10);
  EXPECT_EQ(f.offering, 0);  // voided
  EXPECT_EQ(f.harambee, 20000);
  EXPECT_EQ(f.welfare, 1000);
  EXPECT_EQ(f.thanksgiving, 0);  // the day after
  EXPECT_EQ(f.total, 21010);
  EXPECT_EQ(f.cash, 21010);

  // The same sums taken receipt by receipt from the register.
  ReportValues reg = ReadReport(db_, ReportKind::Register, 1, March());
  double total = 0;
  for (const ReceiptRecord& r : reg.receipts)
    if (!r.Voided()) total += r.totalKes;
  EXPECT_EQ(total, f.total);
  EXPECT_EQ(reg.figures.total, f.total);
  // The register lists the voided receipt of the period too, marked.
  ASSERT_EQ(reg.receipts.size(), 4u);
  EXPECT_TRUE(reg.receipts[1].Voided());
  EXPECT_EQ(reg.receipts[3].paidAt, "2026-03-20");
}

TEST_F(PeriodReportTest, AllDatesStillCountEveryLiveGift) {
  DashboardFigures f = db_.LoadDashboardFigures();
  EXPECT_EQ(f.receiptCount, 5);
  EXPECT_EQ(f.total, 1 + 10 + 1000 + 10000 + 20000);
}

TEST_F(PeriodReportTest, StatementsAndGroupsFollowThePeriod) {
  ReportValues mary = ReadReport(db_, ReportKind::MemberStatement, static_cast<int>(mary_), March());
  ASSERT_EQ(mary.receipts.size(), 2u);
  EXPECT_EQ(mary.receipts[0].totalKes, 10);
  EXPECT_EQ(mary.receipts[1].totalKes, 20000);

  ReportValues summary = ReadReport(db_, ReportKind::Summary, 1, March());
  std::map<std::string, double> groups;
  for (const GroupRow& g : summary.groups) groups[g.name] = g.totalKes;
  EXPECT_EQ(groups["St. Anne"], 20010);
  EXPECT_EQ(groups["St. Jude"], 1000);
}

TEST_F(PeriodReportTest, EveryDocumentNamesItsPeriod) {
  for (ReportKind kind : {ReportKind::Register, ReportKind::Summary, ReportKind::MemberStatement,
                          ReportKind::Certificate, ReportKind::Pledges}) {
    std::string html = receipt::ReportHtml(ReadReport(db_, kind, static_cast<int>(mary_), March()));
    EXPECT_NE(html.find("Period: March 2026"), std::string::npos) << static_cast<int>(kind);
  }
  std::string certificate =
      receipt::ReportHtml(ReadReport(db_, ReportKind::Certificate, static_cast<int>(mary_), YearPeriod(2025).value));
  EXPECT_NE(certificate.find("Year 2025"), std::string::npos);
  EXPECT_NE(certificate.find("-2025</div>"), std::string::npos);  // its document number names the year
}

TEST_F(PeriodReportTest, AnnualStatementsCoverEveryMemberWhoGaveInTheYear) {
  Period year2026 = YearPeriod(2026).value;
  std::vector<ReportValues> statements = ReadAnnualStatements(db_, year2026);
  ASSERT_EQ(statements.size(), 2u);
  EXPECT_EQ(statements[0].member->fullName, "Mary");
  EXPECT_EQ(statements[0].receipts.size(), 4u);  // 28 Feb, 1 Mar, 20 Mar, 1 Apr
  EXPECT_EQ(statements[1].member->fullName, "Paul");
  EXPECT_EQ(statements[1].receipts.size(), 1u);  // the voided gift is no giving
  EXPECT_TRUE(ReadAnnualStatements(db_, YearPeriod(2019).value).empty());
}

}  // namespace
}  // namespace orvela
