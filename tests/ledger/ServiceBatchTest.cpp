// A Sunday batch from opening to its deposit slip: gifts recorded into it and dated to its
// service, the cash counted by notes and coins against the cash recorded, two counters, the
// closing that fixes the count and takes no more gifts, and a void after closing.
#include <gtest/gtest.h>

#include <iterator>

#include "documents/DepositSlip.h"
#include "ledger/OrvelaDB.h"
#include "ledger/ServiceBatch.h"
#include "support/LedgerSeed.h"
#include "support/TempDir.h"

namespace orvela {
namespace {

// Each test starts with a fresh ledger, one member and one open batch for 2024-03-03. Tests give,
// count and close through the helpers, then read the batch back from the ledger.
class ServiceBatchTest : public ::testing::Test {
 protected:
  // The batch is opened here rather than in a constructor because ASSERT needs a function that
  // returns void, and a fatal failure here keeps the test body from running.
  void SetUp() override {
    member_ = seed_.Member("Mary Wanjiru", seed_.Group("St. Anne"));
    auto opened = OpenBatch(db_, {"2024-03-03", "Sunday Main Service", "Treasurer"});
    ASSERT_TRUE(opened) << opened.Message();
    batch_ = opened.value;
  }

  // Offering comes before tithe, so Give("Cash Envelope", 1500, 1000) is 1500 offering and 1000
  // tithe. No paidAt is set, which leaves the batch to date the gift. The outcome is returned
  // unchecked so that a test can also expect a refusal.
  Outcome<ReceiptRecord> Give(const std::string& mode, double offering, double tithe = 0, const std::string& code = "") {
    Gift gift;
    gift.memberId = member_;
    gift.paymentMode = mode;
    gift.txRef = code;
    gift.funds.offering = offering;
    gift.funds.tithe = tithe;
    gift.batchId = batch_;
    return db_.RecordReceipt(gift);
  }

  CashCount Count(std::vector<CashCountLine> lines) { return {std::move(lines), "Peter Otieno", "Ruth Akinyi"}; }

  // Reads the ledger afresh on each call, so take a new summary after a change. A missing batch
  // fails the test but yields an empty summary, and the remaining checks still run.
  BatchSummary Batch() {
    auto batch = ReadBatch(db_, batch_);
    EXPECT_TRUE(batch.has_value());
    return batch.value_or(BatchSummary{});
  }

  test::TempDir dir_;
  // Declared after dir_ so that the ledger closes before its directory is removed, and before
  // seed_, which is built from it.
  OrvelaDB db_{dir_.Dir() + "data/orvela_vinto.sqlite3"};
  test::LedgerSeed seed_{db_};
  int64_t member_ = 0;
  int64_t batch_ = 0;
};

TEST_F(ServiceBatchTest, GiftsGoIntoTheBatchDatedToItsService) {
  auto cash = Give("Cash Envelope", 1500, 1000);
  ASSERT_TRUE(cash) << cash.Message();
  EXPECT_EQ(cash.value.batchId, batch_);
  EXPECT_EQ(cash.value.paidAt, "2024-03-03");
  // Holds as long as the clock of the machine running the test is not on the service day itself.
  EXPECT_NE(cash.value.createdAt.substr(0, 10), "2024-03-03");  // the recording time stays
  auto stored = db_.LoadReceipt(cash.value.receiptNo);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->batchId, batch_);
  EXPECT_EQ(stored->paidAt, "2024-03-03");
  ASSERT_TRUE(Give("M-Pesa", 700, 0, "SAB1234XYZ"));

  BatchSummary b = Batch();
  EXPECT_EQ(b.receiptCount, 2);
  // 1500 + 1000 in cash and 700 by M-Pesa make 3200. The offering is 1500 + 700 = 2200, while
  // cashRecorded leaves the M-Pesa gift out and stays at 2500.
  EXPECT_EQ(b.totalKes, 3200);
  EXPECT_EQ(b.funds.tithe, 1000);
  EXPECT_EQ(b.funds.offering, 2200);
  ASSERT_EQ(b.byMode.size(), 2u);
  EXPECT_EQ(b.byMode[0], (std::pair<std::string, double>{"Cash Envelope", 2500}));
  EXPECT_EQ(b.byMode[1], (std::pair<std::string, double>{"M-Pesa", 700}));
  EXPECT_EQ(b.cashRecorded, 2500);
}

TEST_F(ServiceBatchTest, AGiftCanBeDatedToADayOfItsOwnButNotAhead) {
  Gift gift;
  gift.visitorName = "Visitor";
  gift.paymentMode = "Cash Envelope";
  gift.funds.tithe = 100;
  gift.paidAt = "2024-02-25";
  auto earlier = db_.RecordReceipt(gift);
  ASSERT_TRUE(earlier) << earlier.Message();
  EXPECT_EQ(earlier.value.paidAt, "2024-02-25");
  // A gift given no batch keeps batch number 0.
  EXPECT_EQ(earlier.value.batchId, 0);

  // The first is a real day still to come, the second has the right form but names a day February
  // never has, and the third is in the wrong form. The same gift is reused, so only the date can
  // cause the refusal.
  struct Case {
    const char* paidAt;
    const char* says;
  } refused[] = {{"2999-01-01", "has not come yet"}, {"2024-02-30", "as a date"}, {"25/02/2024", "as a date"}};
  for (const Case& c : refused) {
    gift.paidAt = c.paidAt;
    auto outcome = db_.RecordReceipt(gift);
    EXPECT_FALSE(outcome) << c.paidAt;
    EXPECT_NE(outcome.Message().find(c.says), std::string::npos) << c.paidAt << ": " << outcome.Message();
  }
}

TEST_F(ServiceBatchTest, CashIsCountedAgainstWhatWasRecorded) {
  ASSERT_TRUE(Give("Cash Envelope", 2750));
  // 2 x 1000 + 1 x 500 + 2 x 100 + 1 x 20 + 6 x 5 = 2750, less one 20 coin short.
  ASSERT_TRUE(RecordCashCount(db_, batch_, Count({{1000, 2}, {500, 1}, {100, 2}, {5, 6}})));
  BatchSummary b = Batch();
  EXPECT_TRUE(b.Counted());
  EXPECT_EQ(b.cashCounted, 2730);
  // Counted less recorded, 2730 - 2750, so a shortage is negative.
  EXPECT_EQ(b.Difference(), -20);
  EXPECT_EQ(b.counter1, "Peter Otieno");
  EXPECT_EQ(b.counter2, "Ruth Akinyi");
  // The summary has a row for each face value, including those the counters left out. No 20 coin
  // was entered, so count[5] is there with 0 pieces.
  ASSERT_EQ(b.count.size(), std::size(kCashFaceValues));
  EXPECT_EQ(b.count[0].faceValue, 1000);
  EXPECT_EQ(b.count[0].pieces, 2);
  EXPECT_EQ(b.count[5].faceValue, 20);
  EXPECT_EQ(b.count[5].pieces, 0);

  // Recounted: the new count replaces the old one.
  ASSERT_TRUE(RecordCashCount(db_, batch_, Count({{1000, 2}, {500, 1}, {100, 2}, {20, 1}, {5, 6}})));
  // Had the second count been added to the first, this would read 5480.
  EXPECT_EQ(Batch().cashCounted, 2750);
  EXPECT_EQ(Batch().Difference(), 0);
}

// Each case breaks one rule, and says is a fragment of the message expected for it. The names "
// peter " and "Peter" count as one person, so spaces around a name and its capitals make no
// difference.
TEST_F(ServiceBatchTest, ACountNeedsTwoCountersAndRealNotes) {
  struct Case {
    const char* what;
    CashCount count;
    const char* says;
  } cases[] = {
      {"one counter", {{{1000, 1}}, "Peter", ""}, "both people"},
      {"the same counter twice", {{{1000, 1}}, "Peter", " peter "}, "two different people"},
      {"a 2000 note", {{{2000, 1}}, "Peter", "Ruth"}, "not a Kenyan note or coin"},
      {"a 40 coin", {{{40, 1}}, "Peter", "Ruth"}, "not a Kenyan note or coin"},
      {"negative pieces", {{{100, -3}}, "Peter", "Ruth"}, "cannot be negative"},
  };
  for (const Case& c : cases) {
    Result counted = RecordCashCount(db_, batch_, c.count);
    EXPECT_FALSE(counted) << c.what;
    EXPECT_NE(counted.message.find(c.says), std::string::npos) << c.what << ": " << counted.message;
  }
  // A refused count must store nothing, so after all five the batch still stands uncounted.
  EXPECT_FALSE(Batch().Counted());
}

TEST_F(ServiceBatchTest, AClosedBatchTakesNoGiftsAndKeepsItsCountButAVoidStillShows) {
  auto first = Give("Cash Envelope", 500);
  ASSERT_TRUE(first);
  ASSERT_TRUE(Give("Cash Envelope", 200));
  // The batch has gifts but no count yet, so closing is refused. The order is gifts, then count,
  // then close.
  Result early = CloseBatch(db_, batch_, "Treasurer");
  EXPECT_FALSE(early);
  EXPECT_NE(early.message.find("count the batch's cash"), std::string::npos);

  ASSERT_TRUE(RecordCashCount(db_, batch_, Count({{500, 1}, {200, 1}})));
  ASSERT_TRUE(CloseBatch(db_, batch_, "Jane Treasurer"));
  BatchSummary closed = Batch();
  EXPECT_TRUE(closed.Closed());
  EXPECT_EQ(closed.closedBy, "Jane Treasurer");

  auto late = Give("Cash Envelope", 50);
  EXPECT_FALSE(late);
  EXPECT_NE(late.Message().find("is closed and takes no more gifts"), std::string::npos);
  // This count is valid in itself, so only the closing can be the reason it is refused.
  Result recount = RecordCashCount(db_, batch_, Count({{500, 2}}));
  EXPECT_FALSE(recount);
  EXPECT_NE(recount.message.find("its count is final"), std::string::npos);
  EXPECT_FALSE(CloseBatch(db_, batch_, "Treasurer"));

  // Voiding is still allowed after closing. It takes the 500 off the recorded side only, leaving
  // 700 counted against 200 recorded, a difference of 500.
  ASSERT_TRUE(db_.VoidReceipt(first.value.receiptNo, "Wrong member", "Jane Treasurer"));
  BatchSummary after = Batch();
  EXPECT_EQ(after.receiptCount, 1);
  EXPECT_EQ(after.voidedCount, 1);
  EXPECT_EQ(after.totalKes, 200);
  EXPECT_EQ(after.cashRecorded, 200);
  EXPECT_EQ(after.cashCounted, 700);  // the count stays as the counters signed it
  EXPECT_EQ(after.Difference(), 500);
}

TEST_F(ServiceBatchTest, OpeningNeedsARealPastDayAndAName) {
  struct Case {
    BatchOpening opening;
    const char* says;
  } cases[] = {{{"", "Sunday Main Service", ""}, "as a date"},
               {{"2024-13-01", "Sunday Main Service", ""}, "as a date"},
               {{"2999-01-07", "Sunday Main Service", ""}, "has not come yet"},
               {{"2024-03-10", "  ", ""}, "name the service"}};
  // The last case has a good date and a name made only of spaces, which is refused like a missing
  // one.
  for (const Case& c : cases) {
    auto opened = OpenBatch(db_, c.opening);
    EXPECT_FALSE(opened) << c.opening.serviceDate;
    EXPECT_NE(opened.Message().find(c.says), std::string::npos) << opened.Message();
  }
  // No batch has the number 999. The count here and the gift below are otherwise acceptable, so
  // the refusals come from the batch number.
  EXPECT_FALSE(RecordCashCount(db_, 999, Count({{1, 1}})));
  Gift gift;
  gift.visitorName = "Visitor";
  gift.paymentMode = "Cash Envelope";
  gift.funds.tithe = 1;
  gift.batchId = 999;
  EXPECT_FALSE(db_.RecordReceipt(gift));
}

// With the one from SetUp, the batches are opened as 3 March, 10 March, 25 February. That is
// neither the expected order nor its reverse, so a list sorted by opening would fail.
TEST_F(ServiceBatchTest, BatchesListTheLatestServiceFirst) {
  ASSERT_TRUE(OpenBatch(db_, {"2024-03-10", "Sunday Main Service", ""}));
  ASSERT_TRUE(OpenBatch(db_, {"2024-02-25", "Youth Service", ""}));
  std::vector<BatchSummary> batches = ReadBatches(db_);
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0].serviceDate, "2024-03-10");
  EXPECT_EQ(batches[1].serviceDate, "2024-03-03");
  EXPECT_EQ(batches[2].serviceName, "Youth Service");
}

TEST_F(ServiceBatchTest, TheDepositSlipShowsTheCountTheTotalsAndEscapesNames) {
  auto cash = Give("Cash Envelope", 1000, 250);
  ASSERT_TRUE(cash);
  // This gift is voided before the count. Its 90 must stay out of the total, yet the receipt must
  // still appear on the slip marked VOID.
  auto wrong = Give("Cash Envelope", 90);
  ASSERT_TRUE(wrong);
  ASSERT_TRUE(db_.VoidReceipt(wrong.value.receiptNo, "Typo", "Treasurer"));
  // 1000 + 200 + 50 = 1250 matches the 1000 + 250 recorded, which is why the slip says Balanced.
  // The names hold markup characters to test the escaping.
  ASSERT_TRUE(RecordCashCount(db_, batch_, {{{1000, 1}, {200, 1}, {50, 1}}, "<b>Peter</b>", "Ruth & Co"}));
  ASSERT_TRUE(CloseBatch(db_, batch_, "Treasurer"));
  ChurchSettings settings = db_.LoadSettings();
  std::string slip = receipt::DepositSlipHtml(settings, Batch(), ReadBatchReceipts(db_, batch_));
  for (const char* shown : {"BANK DEPOSIT SLIP", "Period: 2024-03-03", "Sunday Main Service", "KES 1000 note",
                            "KES 50 note", "1,250.00", "Balanced", "&lt;b&gt;Peter&lt;/b&gt;", "Ruth &amp; Co",
                            "Closed by Treasurer", "VOID", cash.value.receiptNo.c_str()})
    EXPECT_NE(slip.find(shown), std::string::npos) << shown;
  // Finding the escaped name is not enough, since the raw one could also be printed elsewhere on
  // the slip.
  EXPECT_EQ(slip.find("<b>Peter</b>"), std::string::npos);
}

}  // namespace
}  // namespace orvela
