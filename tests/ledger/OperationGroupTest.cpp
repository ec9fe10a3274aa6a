// The statement import commits its lines a few hundred at a time. What the treasurer relies on:
// a line that fails still takes nothing with it and nothing of itself stays; a program killed
// part-way loses only lines that importing the same statement again writes, each exactly once.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "ledger/OrvelaDB.h"
#include "support/LedgerSeed.h"
#include "support/ScratchFigures.h"
#include "support/TempDir.h"

namespace orvela {
namespace {

int64_t Count(OrvelaDB& db, const std::string& sql) {
  sql::Statement q(db.Handle(), sql);
  return q.Step() ? q.Int(0) : -1;
}

// lines payments, line i from member 1 + i % members (phones 07110000NN), codes QG00001 on.
std::string WriteStatement(const std::string& path, int lines, int members) {
  std::ofstream out(path);
  out << "TxRef,CompletionTime,Phone,SenderLabel,AccountRef,AmountKES\n";
  for (int i = 1; i <= lines; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "QG%05d,2026-02-%02d 09:00:00,07110000%02d,PAYER,TITHE,%d.50\n", i, 1 + i % 28,
                  1 + i % members, 100 + i % 50);
    out << line;
  }
  return path;
}

void SeedMembers(OrvelaDB& db, int members) {
  test::LedgerSeed seed(db);
  int64_t group = seed.Group("St. Peter");
  for (int m = 1; m <= members; ++m) {
    char phone[24];
    std::snprintf(phone, sizeof phone, "2547110000%02d", m);
    seed.Member("Member " + std::to_string(m), group, phone);
  }
}

TEST(OperationGroup, FailedLineRollsBackAloneAndTheOthersStay) {
  test::TempDir dir;
  OrvelaDB db(dir.Dir() + "data/orvela_vinto.sqlite3");
  SeedMembers(db, 3);
  // The second line's thank-you message cannot be written, after its receipt row already was.
  db.Execute("CREATE TEMP TRIGGER refuse_one BEFORE INSERT ON sms_outbox WHEN NEW.recipient_phone = '254711000003' "
             "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END;");
  db.Commit();
  auto imported = db.ImportStatement(WriteStatement(dir.Dir() + "s.csv", 3, 3));
  ASSERT_TRUE(imported) << imported.Message();
  EXPECT_EQ(imported.value.matched, 2);
  ASSERT_EQ(imported.value.refused, 1);
  EXPECT_EQ(imported.value.refusedLines[0].line, 3);
  sql::Statement codes(db.Handle(), "SELECT group_concat(tx_ref, ',') FROM (SELECT tx_ref FROM receipts ORDER BY id);");
  ASSERT_TRUE(codes.Step());
  EXPECT_EQ(codes.Text(0), "QG00001,QG00003");
  EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM sms_outbox;"), 2);
  test::ExpectFiguresFromScratch(db, {"2026-02-01", "2026-02-28", "February 2026"}, "one line refused");
}

// Ends the process at once, as a power cut or a killed program would, with nothing flushed.
void CrashNow(sqlite3_context*, int, sqlite3_value**) { _exit(3); }

TEST(OperationGroupDeathTest, CrashPartWayLosesNothingASecondImportDoesNotWrite) {
  constexpr int kLines = 700;  // the program is stopped on line 640, after one group of 500
  GTEST_FLAG_SET(death_test_style, "fast");  // the child writes the ledger this test then reads
  test::TempDir dir;
  const std::string path = dir.Dir() + "data/orvela_vinto.sqlite3";
  const std::string statement = WriteStatement(dir.Dir() + "s.csv", kLines, 40);
  {
    OrvelaDB db(path);
    SeedMembers(db, 40);
  }
  EXPECT_EXIT(
      {
        OrvelaDB db(path);
        sqlite3_create_function(db.Handle(), "crash_now", 0, SQLITE_UTF8, nullptr, CrashNow, nullptr, nullptr);
        db.Execute("CREATE TEMP TRIGGER crash_at BEFORE INSERT ON receipts WHEN NEW.tx_ref = 'QG00640' "
                   "BEGIN SELECT crash_now(); END;");
        db.Commit();
        (void)db.ImportStatement(statement);
      },
      ::testing::ExitedWithCode(3), "");

  OrvelaDB db(path);
  const int64_t kept = Count(db, "SELECT COUNT(*) FROM receipts;");
  EXPECT_EQ(kept, 500);  // the lines before the last group commit
  auto again = db.ImportStatement(statement);
  ASSERT_TRUE(again) << again.Message();
  EXPECT_EQ(again.value.dupes, kept);
  EXPECT_EQ(again.value.matched, kLines - kept);
  EXPECT_EQ(Count(db, "SELECT COUNT(DISTINCT tx_ref) FROM receipts;"), kLines);
  EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM receipts;"), kLines);
  EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM sms_outbox;"), kLines);
  test::ExpectFiguresFromScratch(db, {"2026-02-01", "2026-02-28", "February 2026"}, "after the second import");
}

}  // namespace
}  // namespace orvela
