// The dashboard reads giving through running totals kept beside the receipts. What the treasurer
// relies on: after any change, by any path (recording, voiding, an import, a hand-resolved line,
// a merge, an edit made outside the program), the figures are those the receipts themselves give;
// and totals that are missing or out of date are counted again when the ledger is opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "ledger/OrvelaDB.h"
#include "ledger/RunningTotals.h"
#include "support/LedgerSeed.h"
#include "support/ScratchFigures.h"
#include "support/TempDir.h"

namespace orvela {
namespace {

// The dates written out in these tests, from 2026-01-04 to 2026-02-23, fall inside this window, so
// moving one out of it would weaken the comparison.
const Period kJanuaryToFebruary{"2026-01-01", "2026-02-28", "January to February 2026"};

// Puts the whole amount in one fund, picked by its position in gift.funds. An empty paidAt leaves
// the gift without a date of its own, and member 0 stands for a giver who is not a member.
Gift MemberGift(int64_t member, const std::string& mode, const std::string& code, int fundSlot, double amount,
                const std::string& paidAt = "") {
  Gift gift;
  gift.memberId = member;
  gift.paymentMode = mode;
  gift.txRef = code;
  gift.funds[fundSlot] = amount;
  gift.paidAt = paidAt;
  return gift;
}

// Reads the first column of the first row. No row gives -1, so a lookup that finds nothing hands
// on an id that matches no row.
int64_t Scalar(OrvelaDB& db, const std::string& sql) {
  sql::Statement q(db.Handle(), sql);
  return q.Step() ? q.Int(0) : -1;
}

class RunningTotalsTest : public ::testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse: the directory must exist before the
  // ledger opens in it, and the ledger must be closed before the directory goes.
  test::TempDir dir_;
  std::string path_ = dir_.Dir() + "data/orvela_vinto.sqlite3";
  std::unique_ptr<OrvelaDB> db_ = std::make_unique<OrvelaDB>(path_);
  // Seeds through the first OrvelaDB, so use it only before db_ is replaced. The tests that reopen
  // the ledger do no seeding afterwards.
  test::LedgerSeed seed_{*db_};
  int64_t group_ = seed_.Group("St. Peter");
  int64_t otherGroup_ = seed_.Group("St. Paul");
  int64_t ann_ = seed_.Member("Ann Wanjiru", group_, "254711000001");
  int64_t ben_ = seed_.Member("Ben Otieno", otherGroup_, "254711000002");
  int64_t cate_ = seed_.Member("Cate Njeri", otherGroup_, "254711000003");

  // The new receipt's number, empty (with a failure) when it was refused.
  std::string Record(const Gift& gift) {
    auto recorded = db_->RecordReceipt(gift);
    EXPECT_TRUE(recorded) << recorded.Message();
    return recorded.value.receiptNo;
  }

  // The temporary stream closes at the end of its statement, so the file is complete before its
  // path is returned. A second call overwrites the first statement.
  std::string WriteStatement(const std::string& lines) {
    std::string path = dir_.Dir() + "statement.csv";
    std::ofstream(path) << "TxRef,CompletionTime,Phone,SenderLabel,AccountRef,AmountKES\n" << lines;
    return path;
  }

  void Reopen() {
    // Without this reset, make_unique would open the new ledger while the old one still held the
    // file.
    db_.reset();
    db_ = std::make_unique<OrvelaDB>(path_);
  }
};

// The steps share one ledger and build on each other, so their order matters: the void needs the
// number the first step stored, the merge needs receipts under Cate, and the outside edit needs
// the imported QS1.
TEST_F(RunningTotalsTest, FiguresMatchTheReceiptsAfterEveryKindOfChange) {
  seed_.Campaign("Sanctuary", 500000);
  std::string voided;
  const struct {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"gifts recorded",
       [&] {
         Record(MemberGift(ann_, "M-Pesa", "QA100", 0, 1000.10));
         voided = Record(MemberGift(ben_, "Bank Transfer", "", 2, 3000));
         // Recorded now but dated 2026-01-04, so the day it was paid and the day it was recorded
         // differ.
         Record(MemberGift(ann_, "Cash Envelope", "", 3, 100.25, "2026-01-04"));
         Gift visitor = MemberGift(0, "Cash Envelope", "", 1, 250.35);
         visitor.visitorName = "Visiting Pastor";
         Record(visitor);
       }},
      {"rows an earlier release wrote",
       [&] {
         test::SeedReceipt odd;
         // Both rows use this one object, so the second keeps the member and the funds (150.50 in
         // all) and changes only the mode and dates. They also give Cate receipts for the later
         // merge to move.
         odd.memberId = cate_;
         odd.mode = " m-pesa ";
         odd.funds = {10, 20, 30, 40, 50.5};
         odd.createdAt = "2026-02-11 08:00:00";
         seed_.Receipt(odd);
         odd.mode = "CASHENVELOPE";
         odd.paidAt = "not a date";
         odd.createdAt = "2026-02-23 08:00:00";
         seed_.Receipt(odd);
       }},
      {"a gift voided",
       [&] {
         auto done = db_->VoidReceipt(voided, "Entered twice", "Treasurer");
         ASSERT_TRUE(done) << done.Message();
       }},
      {"a statement imported, one line resolved by hand",
       [&] {
         // QS1 carries Ben's phone in its local form. The phone on QS2 belongs to no seeded
         // member, so its reference, written in lower case, has to make the match. QS3 offers
         // neither and waits in suspense, hence two matched and one left.
         auto imported = db_->ImportStatement(
             WriteStatement("QS1,2026-02-10 09:15:00,0711000002,BEN,TITHE,500\n"
                            "QS2,2026-02-12 10:00:00,0799000000,SOMEONE,mbr-1003,700.70\n"
                            "QS3,2026-02-13 10:00:00,0799000009,STRANGER,OFFERING,80\n"));
         ASSERT_TRUE(imported) << imported.Message();
         ASSERT_EQ(imported.value.matched, 2);
         ASSERT_EQ(imported.value.suspense, 1);
         auto resolved = db_->ResolveSuspense(Scalar(*db_, "SELECT id FROM mpesa_suspense WHERE tx_ref = 'QS3';"),
                                              ann_, 2);
         ASSERT_TRUE(resolved) << resolved.Message();
       }},
      {"a duplicate member merged", [&] { ASSERT_TRUE(db_->MergeMember(cate_, ann_, "Treasurer")); }},
      {"a receipt edited and one removed outside the program",
       [&] {
         // Changes amount, mode and day at once, from 500 on 10 February to 75 on 20 January. The
         // totals must drop the old values as well as add the new ones.
         db_->Execute("UPDATE receipts SET total_kes = 75, tithe_kes = 75, harambee_kes = 0, payment_mode = 'Cash', "
                      "paid_at = '2026-01-20' WHERE tx_ref = 'QS1';");
         db_->Commit();
         db_->Execute("DELETE FROM receipts WHERE id = (SELECT MIN(id) FROM receipts WHERE voided_at = '');");
         db_->Commit();
       }},
  };
  for (const auto& step : steps) {
    // An ASSERT that fails inside a step leaves only that lambda, so the figures are still
    // compared and the later steps still run.
    step.change();
    test::ExpectFiguresFromScratch(*db_, kJanuaryToFebruary, step.what);
  }
  Reopen();
  test::ExpectFiguresFromScratch(*db_, kJanuaryToFebruary, "reopened");
}

TEST_F(RunningTotalsTest, QueuedMessagesAreCountedAsTheyAreSent) {
  Record(MemberGift(ann_, "M-Pesa", "QA1", 0, 100));
  Record(MemberGift(ben_, "M-Pesa", "QA2", 0, 100));
  // A FAILED message must not count as queued, so the figure stays at the two messages the gifts
  // left.
  seed_.Sms("254711000009", "Reminder", "FAILED");
  EXPECT_EQ(db_->LoadDashboardFigures().queuedSms, 2);
  std::vector<int64_t> first = {db_->QueuedSmsMessages().front().id};
  ASSERT_EQ(db_->MarkSmsSent(first), 1);
  EXPECT_EQ(db_->LoadDashboardFigures().queuedSms, 1);
  // Removes the one message still queued by plain SQL, so the count has to fall to 0 without
  // MarkSmsSent.
  db_->Execute("DELETE FROM sms_outbox WHERE status = 'QUEUED';");
  db_->Commit();
  EXPECT_EQ(db_->LoadDashboardFigures().queuedSms, 0);
}

// Each case leaves the file's totals wrong the way a damaged or foreign write could; reopening
// counts them again from the receipts.
TEST_F(RunningTotalsTest, MissingOrStaleTotalsAreRebuiltWhenTheLedgerOpens) {
  // The cases run in turn on the same file, so what one adds, such as receipt RCT-X1, is still
  // there for the next.
  const struct {
    const char* what;
    const char* damage;
  } cases[] = {
      {"a totals table dropped", "DROP TABLE gift_day_totals;"},
      {"rows written with the triggers gone",
       "DROP TRIGGER receipts_totals_insert; INSERT INTO receipts (receipt_no, member_id, giver_name, payment_mode, "
       "total_kes, tithe_kes, created_at) VALUES ('RCT-X1', 2, 'Ben', 'Cash', 999, 999, '2026-02-02 09:00:00');"},
      {"the stamp behind the receipts",
       "UPDATE running_totals_stamp SET last_receipt_id = 0; DELETE FROM member_gift_totals;"},
      {"an older layout", "UPDATE running_totals_stamp SET layout = 0; DELETE FROM gift_day_totals;"},
      // The rebuild must put this release's triggers in place of an older layout's, not keep them.
      {"an older layout's triggers",
       "UPDATE running_totals_stamp SET layout = 1; DROP TRIGGER receipts_totals_insert; "
       "CREATE TRIGGER receipts_totals_insert AFTER INSERT ON receipts BEGIN SELECT 1; END;"},
  };
  Record(MemberGift(ann_, "M-Pesa", "QA1", 0, 1200));
  Record(MemberGift(ben_, "Cash Envelope", "", 1, 300, "2026-02-01"));
  for (const auto& c : cases) {
    db_.reset();
    {
      sql::Connection raw(path_);
      raw.Exec(c.damage);
      // Shows that the damage is noticed. Without this check a case could pass although nothing
      // had needed rebuilding.
      EXPECT_FALSE(RunningTotalsCurrent(raw)) << c.what;
    }
    db_ = std::make_unique<OrvelaDB>(path_);
    // A second connection sees only what was committed, so this proves the rebuilt totals are in
    // the file.
    sql::Connection reader(path_);
    EXPECT_TRUE(RunningTotalsCurrent(reader)) << c.what;
    test::ExpectFiguresFromScratch(*db_, kJanuaryToFebruary, c.what);
    // And the totals are kept current from then on.
    Record(MemberGift(cate_, "Cash Envelope", "", 2, 75.5, "2026-02-03"));
    // This catches a trigger left over from the older layout: the rebuilt figures would match at
    // first, but its SELECT 1 would leave the 75.50 uncounted.
    test::ExpectFiguresFromScratch(*db_, kJanuaryToFebruary, std::string(c.what) + ", then a gift");
  }
}

// A restore merges whole tables into the open file; the totals are counted again afterwards.
TEST_F(RunningTotalsTest, RebuildCountsAgainTotalsCopiedOutOfStep) {
  Record(MemberGift(ann_, "M-Pesa", "QA1", 0, 1200));
  db_->Execute("UPDATE gift_day_totals SET total_cents = total_cents * 2;");
  db_->Execute("DELETE FROM member_gift_totals;");
  // The damage must be committed before the second connection opens, or the rebuild would not see
  // it.
  db_->Commit();
  {
    sql::Connection restoring(path_);
    RebuildKeptRunningTotals(restoring);
  }
  test::ExpectFiguresFromScratch(*db_, kJanuaryToFebruary, "after the rebuild");
}

}  // namespace
}  // namespace orvela
