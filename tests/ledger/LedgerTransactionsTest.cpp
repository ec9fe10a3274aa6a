#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

#include "ledger/OrvelaDB.h"
#include "ledger/ReaderPool.h"
#include "support/TempDir.h"

namespace orvela {
namespace {

class LedgerTransactionsTest : public ::testing::Test {
 protected:
  int64_t Count(OrvelaDB& store, const std::string& table) {
    return store.OpenQuery("SELECT COUNT(*) AS n FROM " + table + ";")->Int("n");
  }
  Gift VisitorGift(double tithe) {
    Gift gift;
    gift.visitorName = "Wanjiru";
    gift.paymentMode = "Cash Envelope";
    gift.funds.tithe = tithe;
    return gift;
  }

  test::TempDir dir_;
  std::string path_ = dir_.Dir() + "data/orvela_vinto.sqlite3";
  OrvelaDB db_{path_};
};

TEST_F(LedgerTransactionsTest, AnOperationReadsItsOwnWritesAndAFailureAfterAReadLeavesNothing) {
  int64_t seen = -1;
  Result written = db_.WriteOperation([&] {
    db_.Execute("INSERT INTO districts (name, leader_name) VALUES ('Mathare', 'Otieno');");
    seen = Count(db_, "districts");
    // The second insert breaks the name's uniqueness: the first must not survive it.
    db_.Execute("INSERT INTO districts (name, leader_name) VALUES ('Mathare', 'Akinyi');");
  });
  EXPECT_FALSE(written);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(Count(db_, "districts"), 0);
}

TEST_F(LedgerTransactionsTest, ACommitThatFailsIsRefusedAndSavesNothing) {
  Result written = db_.WriteOperation([&] {
    // Foreign keys checked at the commit, as a deferred constraint is: the COMMIT itself fails.
    db_.Execute("PRAGMA defer_foreign_keys = ON;");
    db_.Execute("INSERT INTO receipts (receipt_no, member_id, giver_name, payment_mode, total_kes, created_at) "
                "VALUES ('RCT-X', 424242, 'Nobody', 'Cash Envelope', 10, '2026-01-01');");
  });
  EXPECT_FALSE(written);
  EXPECT_EQ(Count(db_, "receipts"), 0);
  // The store goes on: the next receipt is recorded.
  auto next = db_.RecordReceipt(VisitorGift(100));
  ASSERT_TRUE(next.result) << next.result.message;
  EXPECT_EQ(Count(db_, "receipts"), 1);
}

TEST_F(LedgerTransactionsTest, BetweenOperationsNoTransactionIsHeldAndOtherConnectionsCommitsAreSeen) {
  ASSERT_TRUE(db_.RecordReceipt(VisitorGift(100)).result);
  EXPECT_EQ(Count(db_, "receipts"), 1);
  EXPECT_NE(sqlite3_get_autocommit(db_.Handle()), 0) << "a read left a transaction open";
  sql::Connection other(path_);
  other.Exec("PRAGMA busy_timeout=5000; INSERT INTO districts (name) VALUES ('Kibera');");
  EXPECT_EQ(Count(db_, "districts"), 1);
}

TEST_F(LedgerTransactionsTest, LooseWritesAreCommittedByTheNextReadAsBefore) {
  db_.Execute("INSERT INTO districts (name) VALUES ('Kibera');");
  EXPECT_EQ(Count(db_, "districts"), 1);
  ReaderPool readers(path_);
  EXPECT_EQ(Count(readers.Take().Store(), "districts"), 1);
}

TEST_F(LedgerTransactionsTest, AReaderSeesOneStateOfTheLedgerUntilItsLeaseEnds) {
  ReaderPool readers(path_);
  ASSERT_TRUE(db_.RecordReceipt(VisitorGift(100)).result);
  {
    ReaderPool::Lease lease = readers.Take();
    EXPECT_EQ(Count(lease.Store(), "receipts"), 1);
    ASSERT_TRUE(db_.RecordReceipt(VisitorGift(200)).result);
    EXPECT_EQ(Count(lease.Store(), "receipts"), 1);
    EXPECT_DOUBLE_EQ(lease.Store().OpenQuery("SELECT SUM(total_kes) AS s FROM receipts;")->Double("s"), 100);
  }
  EXPECT_EQ(Count(readers.Take().Store(), "receipts"), 2);
}

// The reader opened ahead at start-up holds no picture of the ledger until it is lent: it shows
// what was written after it opened, and reads taken at once all see the same ledger.
TEST_F(LedgerTransactionsTest, AReaderOpenedAheadShowsWhatWasWrittenSince) {
  ReaderPool readers(path_);
  readers.OpenAhead();
  ASSERT_TRUE(db_.RecordReceipt(VisitorGift(100)).result);
  std::vector<int64_t> seen(4, -1);
  {
    std::vector<std::thread> reads;
    for (int64_t& count : seen) reads.emplace_back([&] { count = Count(readers.Take().Store(), "receipts"); });
    for (std::thread& read : reads) read.join();
  }
  EXPECT_EQ(seen, std::vector<int64_t>(4, 1));
}

// A ledger that cannot be opened: the reader opened ahead is logged as missing, and a read is
// refused as before rather than waiting.
TEST_F(LedgerTransactionsTest, AReaderThatCannotBeOpenedAheadLeavesTheReadToFail) {
  ReaderPool readers(dir_.Dir() + "missing/orvela_vinto.sqlite3");
  readers.OpenAhead();
  EXPECT_THROW(readers.Take(), sql::Error);
}

// Just after start-up a read may not wait for the reader opened ahead: it is told there is none
// while that reader opens, and is lent one, showing the ledger as it stands, once it is open.
TEST_F(LedgerTransactionsTest, AReadThatWillNotWaitIsLentAReaderOnceOneIsOpen) {
  ASSERT_TRUE(db_.RecordReceipt(VisitorGift(100)).result);
  ReaderPool readers(path_);
  // What runs meanwhile (the server letting its first requests through) finds the reader on its
  // way already, so a read then goes elsewhere rather than open a reader of its own.
  bool wentElsewhere = false;
  std::thread opening(
      [&] { readers.OpenAhead([&] { wentElsewhere = !readers.TakeUnlessOpening().has_value(); }); });
  for (int tries = 0; tries < 1000; ++tries) {
    if (std::optional<ReaderPool::Lease> lease = readers.TakeUnlessOpening()) {
      EXPECT_EQ(Count(lease->Store(), "receipts"), 1);
    }
  }
  opening.join();
  EXPECT_TRUE(wentElsewhere);
  std::optional<ReaderPool::Lease> lease = readers.TakeUnlessOpening();
  ASSERT_TRUE(lease.has_value()) << "no reader was lent after the one opened ahead was open";
  EXPECT_EQ(Count(lease->Store(), "receipts"), 1);
}

TEST_F(LedgerTransactionsTest, AReaderRefusesToWrite) {
  ReaderPool readers(path_);
  ReaderPool::Lease lease = readers.Take();
  EXPECT_THROW(lease.Store().Execute("INSERT INTO districts (name) VALUES ('Kibera');"), sql::Error);
  EXPECT_EQ(Count(db_, "districts"), 0);
}

}  // namespace
}  // namespace orvela
