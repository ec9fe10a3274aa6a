/*
 * Checks that a live ledger can be copied while it is being written and that such a copy can be
 * put back into a database that is still open. Helper functions record receipts through the store
 * and take snapshots by path; the restore tests feed these images, or deliberately bad ones, to
 * RestoreDatabase. They then query the store that stayed open, the safety copy and the work
 * folder. The last tests cover the safe file writer on its own. Each receipt is committed together
 * with one message, and this pairing is what exposes a torn copy.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "backup/DatabaseSnapshot.h"
#include "backup/SafeFiles.h"
#include "base/Files.h"
#include "ledger/OrvelaDB.h"
#include "ledger/Sqlite.h"
#include "support/ScratchFigures.h"
#include "support/TempDir.h"

namespace orvela::backup {
namespace {

namespace fs = std::filesystem;

// Returns -1 when there is no row, a value that COUNT cannot give, so a missing result is not
// mistaken for zero.
int64_t Scalar(sqlite3* db, const std::string& sql) {
  sql::Statement st(db, sql);
  return st.Step() ? st.Int(0) : -1;
}

// The query must name its result column n, because the value is read by that name.
int64_t StoreScalar(OrvelaDB& store, const std::string& sql) { return store.OpenQuery(sql)->Int("n"); }

// A receipt and its thank-you message, written together as the ledger does.
void AddReceipt(OrvelaDB& store, const std::string& giver) {
  // Both inserts run in one write operation, so they are committed together or not at all. Tests
  // depend on this when they compare the two tables' counts.
  Result written = store.WriteOperation(
      [&] {
        // Numbers follow the highest id present: with ids 1 to 3 stored, the next receipt is
        // RCT-4. On an empty table COALESCE turns the null maximum into 0, which gives RCT-1.
        auto next = store.OpenQuery("SELECT COALESCE(MAX(id), 0) + 1 AS n FROM receipts;")->Int("n");
        store.Execute(
            "INSERT INTO receipts (receipt_no, giver_name, payment_mode, total_kes, offering_kes, created_at) "
            "VALUES (:rno, :g, 'Cash', 100, 100, '2025-01-05 10:00:00');",
            {{":rno", "RCT-" + std::to_string(next)}, {":g", giver}});
        store.Execute(
            "INSERT INTO sms_outbox (recipient_phone, message_body, category, created_at) "
            "VALUES ('254700000001', :m, 'RECEIPT', '2025-01-05 10:00:00');",
            {{":m", "Thanks " + giver}});
      });
  ASSERT_TRUE(written.ok) << written.message;
}

// A missing snapshot is recorded as a failure and becomes an empty string, so the caller can go on
// without reading an empty optional.
std::string SnapshotOf(OrvelaDB& store) {
  auto bytes = SnapshotDatabase(store.Path());
  EXPECT_TRUE(bytes.has_value());
  return bytes.value_or("");
}

TEST(DatabaseSnapshot, MissingDatabaseGivesNothing) {
  test::TempDir dir;
  EXPECT_FALSE(SnapshotDatabase(dir.Dir() + "none.sqlite3").has_value());
}

TEST(DatabaseSnapshot, CopyIsConsistentWhileReceiptsAreRecorded) {
  test::TempDir dir;
  OrvelaDB store(dir.Dir() + "data/orvela_vinto.sqlite3");
  std::atomic<bool> stop{false};
  std::atomic<int> written{0};
  // While this thread runs, it alone queries through the store. The main thread takes just the
  // path from it, and the snapshot reads the database by that path.
  std::thread writer([&] {
    while (!stop) {
      AddReceipt(store, "Giver " + std::to_string(written.load()));
      ++written;
    }
  });
  int checked = 0;
  // Goes on until there have been 15 rounds and 30 receipts, so a slow writer cannot leave the
  // copies nearly empty.
  for (int round = 0; round < 15 || written < 30; ++round) {
    // Read before the snapshot is taken, and the writer raises it after its commit, so it is a
    // lower limit. If it reads 12, the copy must hold at least 12 receipts but may hold more.
    int committed = written;
    std::string image = SnapshotOf(store);
    fs::path copy = dir.Path() / ("copy" + std::to_string(round) + ".sqlite3");
    test::WriteFile(copy, image);
    sql::Connection db(copy.string());
    sql::Statement integrity(db.Handle(), "PRAGMA integrity_check;");
    ASSERT_TRUE(integrity.Step());
    EXPECT_EQ(integrity.Text(0), "ok");
    // Each receipt was committed with its message: a torn copy would show different counts.
    int64_t receipts = Scalar(db.Handle(), "SELECT COUNT(*) FROM receipts;");
    EXPECT_EQ(receipts, Scalar(db.Handle(), "SELECT COUNT(*) FROM sms_outbox;"));
    // Ids start at 1 and nothing is deleted, so the highest id equals the count unless a row is
    // missing.
    EXPECT_EQ(receipts, Scalar(db.Handle(), "SELECT COALESCE(MAX(id), 0) FROM receipts;"));
    // Receipts still in the write-ahead log are in the copy too, not only what the file holds.
    EXPECT_GE(receipts, committed);
    ++checked;
  }
  // The flag must be set before join, or the writer's loop would not end. The join comes before
  // the store it uses is destroyed.
  stop = true;
  writer.join();
  EXPECT_GE(checked, 15);
}

class RestoreDatabaseTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::string work = dir.Dir() + "updates";
  std::string livePath = dir.Dir() + "data/orvela_vinto.sqlite3";

  // A database from another installation with the given number of receipts.
  std::string OtherInstallationImage(int receipts) {
    test::TempDir other;
    OrvelaDB store(other.Dir() + "data/orvela_vinto.sqlite3");
    for (int i = 0; i < receipts; ++i) AddReceipt(store, "Elsewhere " + std::to_string(i));
    // The image is returned as bytes, so it outlives the other store and its folder, both of which
    // go away here.
    return SnapshotOf(store);
  }
};

TEST_F(RestoreDatabaseTest, MergesIntoTheOpenStoreAndNumberingContinues) {
  std::string image = OtherInstallationImage(3);
  OrvelaDB store(livePath);
  for (int i = 0; i < 5; ++i) AddReceipt(store, "Here " + std::to_string(i));
  ASSERT_EQ(StoreScalar(store, "SELECT COUNT(*) AS n FROM receipts;"), 5);

  // The store stays open during the restore. The image's rows replace the live ones, they are not
  // added to them: five receipts become three, not eight.
  Result restored = RestoreDatabase(livePath, work, image);
  ASSERT_TRUE(restored.ok) << restored.message;

  // The store's next read sees the merged content; the next receipt continues the numbering.
  EXPECT_EQ(StoreScalar(store, "SELECT COUNT(*) AS n FROM receipts;"), 3);
  EXPECT_EQ(StoreScalar(store, "SELECT COUNT(*) AS n FROM receipts WHERE giver_name LIKE 'Elsewhere%';"), 3);
  EXPECT_EQ(StoreScalar(store, "SELECT COALESCE(MAX(id), 0) + 1 AS n FROM receipts;"), 4);
  AddReceipt(store, "After restore");
  // Id 4 and RCT-4 show that numbering goes on from the restored maximum of 3, not from the five
  // receipts that were there before.
  auto q = store.OpenQuery("SELECT id AS n, receipt_no FROM receipts WHERE giver_name = 'After restore';");
  EXPECT_EQ(q->Int("n"), 4);
  EXPECT_EQ(q->Text("receipt_no"), "RCT-4");
  q.reset();

  // The safety copy holds the content from before the restore.
  sql::Connection safety(livePath + ".pre_restore.bak");
  EXPECT_EQ(Scalar(safety.Handle(), "SELECT COUNT(*) FROM receipts WHERE giver_name LIKE 'Here%';"), 5);
  // The work folder must still exist, since iterating a missing one throws, but the restore must
  // leave no files in it.
  for (const auto& entry : fs::directory_iterator(work)) ADD_FAILURE() << "left behind: " << entry.path();
}

// The dashboard's running totals come from the restored receipts, whatever totals the image held.
TEST_F(RestoreDatabaseTest, RestoredLedgerShowsTheFiguresOfItsOwnReceipts) {
  std::string image;
  {
    test::TempDir other;
    OrvelaDB elsewhere(other.Dir() + "data/orvela_vinto.sqlite3");
    for (int i = 0; i < 3; ++i) AddReceipt(elsewhere, "Elsewhere " + std::to_string(i));
    // Puts totals into the image that cannot match its three receipts, so copying them across
    // unchanged would show up in the figures below.
    elsewhere.Execute("UPDATE gift_day_totals SET receipt_count = 7, total_cents = 1;");
    // The false totals have to be committed first, because a snapshot holds committed data only.
    elsewhere.Commit();
    image = SnapshotOf(elsewhere);
  }
  OrvelaDB store(livePath);
  for (int i = 0; i < 5; ++i) AddReceipt(store, "Here " + std::to_string(i));

  Result restored = RestoreDatabase(livePath, work, image);
  ASSERT_TRUE(restored.ok) << restored.message;

  DashboardFigures f = store.LoadDashboardFigures();
  EXPECT_EQ(f.receiptCount, 3);
  // Three receipts of 100 each give 300, while the false totals would have shown 7 receipts and a
  // total of one cent.
  EXPECT_DOUBLE_EQ(f.total, 300);
  EXPECT_EQ(f.queuedSms, 3);
  test::ExpectFiguresFromScratch(store, Period{"2025-01-01", "2025-01-31", "January 2025"}, "restored");
}

TEST_F(RestoreDatabaseTest, FailedMergeReportsSqliteTextAndLeavesLiveDataAlone) {
  OrvelaDB store(livePath);
  AddReceipt(store, "Kept");
  std::string imagePath = dir.Dir() + "odd.sqlite3";
  {
    sql::Connection odd(imagePath);
    // A valid database whose receipts table has just two columns, so copying its rows into the
    // ledger's wider table fails inside SQLite.
    odd.Exec("CREATE TABLE receipts(id INTEGER PRIMARY KEY, only_column TEXT); INSERT INTO receipts VALUES (9, 'x');");
  }
  auto image = ReadWholeFile(imagePath);
  ASSERT_TRUE(image.has_value());
  auto liveBefore = fs::file_size(livePath);

  Result restored = RestoreDatabase(livePath, work, *image);
  EXPECT_FALSE(restored.ok);
  EXPECT_NE(restored.message.find("columns"), std::string::npos) << restored.message;
  // The merge deletes the live rows before it inserts, so the surviving receipt shows that the
  // failed transaction was rolled back.
  EXPECT_EQ(StoreScalar(store, "SELECT COUNT(*) AS n FROM receipts WHERE giver_name = 'Kept';"), 1);
  EXPECT_EQ(StoreScalar(store, "SELECT COUNT(*) AS n FROM sms_outbox;"), 1);
  EXPECT_EQ(fs::file_size(livePath), liveBefore);
  // The safety copy is made before the merge is tried, so it exists after a failure too.
  EXPECT_TRUE(fs::exists(livePath + ".pre_restore.bak"));
  // A further write shows that the failed restore left no lock or open transaction blocking the
  // store.
  AddReceipt(store, "Still writable");
  EXPECT_EQ(StoreScalar(store, "SELECT COUNT(*) AS n FROM receipts;"), 2);
}

TEST_F(RestoreDatabaseTest, ImageSizeAndHeaderChecks) {
  OrvelaDB store(livePath);
  // The length is given explicitly because the header's sixteenth byte is a zero, where a plain C
  // string would end.
  std::string header("SQLite format 3\0", 16);
  struct Case {
    std::string image;
    std::string message;
  };
  // The first image has 16 + 83 = 99 bytes, one short of the 100 that a SQLite file header takes
  // up. The 200-byte one is long enough but lacks the SQLite signature, so it gets a different
  // message.
  const Case cases[] = {
      {header + std::string(83, 'x'), "Backup copy appears incomplete."},  // 99 bytes
      {"", "Backup copy appears incomplete."},
      {std::string(200, 'x'), "Backup copy could not be opened."},
  };
  for (const Case& c : cases) {
    Result restored = RestoreDatabase(livePath, work, c.image);
    EXPECT_FALSE(restored.ok);
    EXPECT_EQ(restored.message, c.message) << c.image.size();
  }
  // 100 bytes pass the size check; SQLite itself then refuses the image.
  Result hundred = RestoreDatabase(livePath, work, header + std::string(84, 'x'));
  EXPECT_FALSE(hundred.ok);
  EXPECT_NE(hundred.message, "Backup copy appears incomplete.");
  EXPECT_FALSE(hundred.message.empty());
  // The settings row is still there after four refused images, so none of them changed the live
  // database.
  EXPECT_EQ(StoreScalar(store, "SELECT COUNT(*) AS n FROM church_settings;"), 1);
}

TEST_F(RestoreDatabaseTest, QuotedTableNameAndApostropheInWorkFolder) {
  std::string odd = "we\"ird";
  // A double quote inside a quoted SQL name is written twice. The foreign key setting is changed
  // outside the transaction because SQLite ignores that change inside one. The delete and insert
  // share a transaction, so the table is not left empty if the insert fails.
  EXPECT_EQ(MergeScript({odd}, false),
            "PRAGMA foreign_keys=OFF; BEGIN IMMEDIATE; DELETE FROM main.\"we\"\"ird\"; INSERT INTO main.\"we\"\"ird\" "
            "SELECT * FROM bkp_src.\"we\"\"ird\"; COMMIT; PRAGMA foreign_keys=ON;");
  std::string live = dir.Dir() + "plain.db";
  std::string source = dir.Dir() + "source.db";
  // Both files get the same table, since the merge copies columns by position with SELECT *.
  for (const std::string& path : {live, source}) {
    sql::Connection db(path);
    db.Exec("CREATE TABLE \"we\"\"ird\"(v TEXT);");
  }
  {
    sql::Connection db(source);
    db.Exec("INSERT INTO \"we\"\"ird\" VALUES ('from backup');");
  }
  // The apostrophe in the work folder would end an SQL string literal early if the path were put
  // into a statement unescaped.
  Result restored = RestoreDatabase(live, dir.Dir() + "O'Brien's work", *ReadWholeFile(source));
  ASSERT_TRUE(restored.ok) << restored.message;
  sql::Connection db(live);
  sql::Statement st(db.Handle(), "SELECT v FROM \"we\"\"ird\";");
  ASSERT_TRUE(st.Step());
  EXPECT_EQ(st.Text(0), "from backup");
}

TEST_F(RestoreDatabaseTest, MissingDatabaseIsWrittenInPlace) {
  std::string image = OtherInstallationImage(2);
  // Neither the database nor its folder exists yet, so there is nothing to merge into and the
  // restore has to create both.
  std::string target = dir.Dir() + "fresh/orvela_vinto.sqlite3";
  Result restored = RestoreDatabase(target, work, image);
  ASSERT_TRUE(restored.ok) << restored.message;
  sql::Connection db(target);
  EXPECT_EQ(Scalar(db.Handle(), "SELECT COUNT(*) FROM receipts;"), 2);
}

TEST(SafeFiles, WriteReplacesWholeAndCreatesFolders) {
  test::TempDir dir;
  std::string path = dir.Dir() + "a/b/c/file.json";
  ASSERT_TRUE(WriteFileSafely(path, "first").ok);
  // The second write goes to an existing file and must replace its content, not add to it.
  Result second = WriteFileSafely(path, "second, longer");
  ASSERT_TRUE(second.ok) << second.message;
  EXPECT_EQ(ReadWholeFile(path).value_or(""), "second, longer");
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(dir.Path() / "a/b/c")) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1) << "no temporary file is left beside the target";
  EXPECT_FALSE(ReadWholeFile(dir.Dir() + "missing").has_value());
}

TEST(SafeFiles, FolderThatCannotBeCreatedIsReported) {
  test::TempDir dir;
  test::WriteFile(dir.Path() / "blocker", "a file where a folder should be");
  Result result = WriteFileSafely(dir.Dir() + "blocker/sub/file.json", "x");
  EXPECT_FALSE(result.ok);
  // The message names the folder that could not be made, not the file that was to be written.
  EXPECT_EQ(result.message, "Could not create directory: " + dir.Dir() + "blocker/sub");
}

}  // namespace
}  // namespace orvela::backup
