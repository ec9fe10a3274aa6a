/*
 * Runs the ledger store against real SQLite files in temporary folders, covering creation,
 * migration on reopening, refused writes, rollback, closing and reads across connections. Writes
 * go through WriteOperation, which runs a block of statements as one unit and returns a Result
 * whose message is meant for the user; SaveSettings reports the same way. Checks read back through
 * Count, or through a separate sql::Connection where the store's own view is not enough. A test
 * that needs a closed store puts it in an inner block, because closing happens in the destructor.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "ledger/OrvelaDB.h"
#include "support/TempDir.h"

namespace orvela {
namespace {

// The query must name its figure n and yield a row, as an aggregate without GROUP BY does even on
// an empty table. The query object is released on return, so no read stays open between checks.
int64_t Count(OrvelaDB& db, const std::string& sql) {
  auto q = db.OpenQuery(sql);
  return q->Int("n");
}

TEST(OrvelaDB, NewPathCreatesFolderSchemaAndOneDefaultSettingsRow) {
  test::TempDir dir;
  // Two folder levels are missing under the temporary folder, so the file can exist only if
  // opening the store creates both.
  std::string path = dir.Dir() + "nested/data/orvela_vinto.sqlite3";
  OrvelaDB db(path);
  EXPECT_TRUE(std::filesystem::exists(path));
  // The ten base tables, the three of schema version 1 (histories and the audit trail) and the two
  // of version 2 (service batches and their cash count) and the four of version 3 (running totals).
  EXPECT_EQ(Count(db, "SELECT COUNT(*) AS n FROM sqlite_master WHERE type='table' AND name <> 'sqlite_sequence';"), 19);
  // Looked up by name because a missing index changes no result, only the speed of the reads that
  // rely on it, so no other check here would notice.
  for (const char* index : {"idx_members_phone", "idx_receipts_member_total", "idx_receipts_member_live",
                            "idx_receipts_batch", "idx_members_code_upper", "idx_sms_outbox_queued"}) {
    EXPECT_EQ(Count(db, std::string("SELECT COUNT(*) AS n FROM sqlite_master WHERE type='index' AND name='") + index +
                            "';"),
              1)
        << index;
  }
  EXPECT_EQ(Count(db, "SELECT COUNT(*) AS n FROM church_settings;"), 1);
  // A new file holds rows only where the schema puts them: one in the settings, none in these
  // tables.
  for (const char* table : {"districts", "members", "campaigns", "pledges", "receipts", "mpesa_suspense",
                            "sms_outbox", "service_attendance", "welfare_payouts", "member_history", "pledge_history",
                            "ledger_audit"}) {
    EXPECT_EQ(Count(db, std::string("SELECT COUNT(*) AS n FROM ") + table + ";"), 0) << table;
  }
  ChurchSettings s = db.LoadSettings();
  EXPECT_EQ(s.churchName, "Our Church / Parish");
  EXPECT_EQ(s.denomination, "general");
  EXPECT_EQ(s.groupSingular, "Fellowship");
  EXPECT_EQ(s.fund1Label, "Tithe");
  EXPECT_EQ(s.brandColor, "#1e3a8a");
}

TEST(OrvelaDB, ReopeningMigratesMiddleDotInBothEncodingsAndKeepsData) {
  test::TempDir dir;
  std::string path = dir.Dir() + "data/db.sqlite3";
  {
    // This store must be closed before the path is opened again, since the replacement of the dots
    // is expected from the second opening and not from the save.
    OrvelaDB db(path);
    ChurchSettings s = db.LoadSettings();
    // "0700 111 222 · office@x.org ·· " with a plain middle dot and a doubly encoded one
    s.phoneEmail = "0700 111 222 \xC2\xB7 office@x.org \xC3\x82\xC2\xB7 box";
    s.churchName = "St. Mark";
    Result saved = db.SaveSettings(s);
    ASSERT_TRUE(saved) << saved.message;
  }
  OrvelaDB db(path);
  ChurchSettings s = db.LoadSettings();
  // Both forms become a bar. The bytes C2 B7 of the plain dot also end the doubled form C3 82 C2
  // B7, so replacing the plain form first would leave C3 82 stranded in the text.
  EXPECT_EQ(s.phoneEmail, "0700 111 222 | office@x.org | box");
  EXPECT_EQ(s.churchName, "St. Mark");
  EXPECT_EQ(Count(db, "SELECT COUNT(*) AS n FROM church_settings;"), 1);
}

TEST(OrvelaDB, ForeignKeysAreEnforcedAndSecondSettingsRowRefused) {
  test::TempDir dir;
  OrvelaDB db(dir.Dir() + "db.sqlite3");
  // No district has been added, so district 99 does not exist. SQLite checks such references only
  // on connections where foreign keys are switched on.
  Result written = db.WriteOperation(
      [&] {
        db.Execute("INSERT INTO members (member_code, full_name, phone_norm, district_id, created_at) "
                   "VALUES (:c, :n, :p, :d, :t);",
                   {{":c", std::string("MBR-0001")}, {":n", std::string("A")}, {":p", std::string("254700000000")},
                    {":d", int64_t{99}}, {":t", std::string("2026-01-01 10:00")}});
      });
  EXPECT_FALSE(written.ok);
  // The user reads a sentence; SQLite's own text goes to the log.
  EXPECT_EQ(written.message,
            "The group, member or project this entry refers to does not exist. Please choose one from the list.");
  // Copies the existing row with 2 in the first column. An INSERT without a column list fills the
  // table by position, so this list has to follow the table's columns in number and order.
  written = db.WriteOperation([&] { db.Execute("INSERT INTO church_settings SELECT 2, church_name, denomination, motto, "
                                          "address_line, phone_email, giving_note, logo_data_uri, brand_color, "
                                          "group_singular, group_plural, project_term, fund1_label, fund2_label, "
                                          "fund3_label, fund4_label, fund5_label, sign1_title, sign2_title, "
                                          "sign3_title FROM church_settings;"); });
  EXPECT_FALSE(written.ok);
  // The store stays usable after a failed write.
  EXPECT_EQ(Count(db, "SELECT COUNT(*) AS n FROM church_settings;"), 1);
}

TEST(OrvelaDB, FailedOperationRollsBackEveryStatement) {
  test::TempDir dir;
  OrvelaDB db(dir.Dir() + "db.sqlite3");
  Result written = db.WriteOperation([&] {
    db.Execute("INSERT INTO districts (name) VALUES (:n);", {{":n", std::string("Zone A")}});
    // The same name again breaks the uniqueness of district names. The first insert had already
    // succeeded inside the operation, so a count of 0 below, and not 1, proves that it was undone.
    db.Execute("INSERT INTO districts (name) VALUES (:n);", {{":n", std::string("Zone A")}});
  });
  EXPECT_FALSE(written.ok);
  EXPECT_EQ(written.message,
            "This entry is already recorded: a number or code it uses is taken. Please check it and try again.");
  EXPECT_EQ(Count(db, "SELECT COUNT(*) AS n FROM districts;"), 0);
}

TEST(OrvelaDB, WalFileIsEmptyAfterClose) {
  test::TempDir dir;
  std::string path = dir.Dir() + "db.sqlite3";
  {
    OrvelaDB db(path);
    // Each pass is an operation of its own, so twenty separate commits, G0 to G19, go through the
    // log.
    for (int i = 0; i < 20; ++i)
      ASSERT_TRUE(db.WriteOperation([&] { db.Execute("INSERT INTO districts (name) VALUES (:n);",
                                                     {{":n", "G" + std::to_string(i)}}); })
                      .ok);
    // Shows that the commits did go to the log; without this, an empty log after closing would
    // prove nothing.
    EXPECT_GT(std::filesystem::file_size(path + "-wal"), 0u);
  }
  // SQLite removes the log when the last connection closes; if it stays, it must be empty.
  if (std::filesystem::exists(path + "-wal")) {
    EXPECT_EQ(std::filesystem::file_size(path + "-wal"), 0u);
  }
  // Everything reached the main file: read it with the log ignored.
  sql::Connection raw(path, SQLITE_OPEN_READONLY);
  // Columns of a raw statement are read by position from 0, and only after Step has reached a row.
  sql::Statement st(raw.Handle(), "SELECT COUNT(*) FROM districts;");
  ASSERT_TRUE(st.Step());
  EXPECT_EQ(st.Int(0), 20);
}

TEST(OrvelaDB, ReadSeesWhatAnotherConnectionCommitted) {
  test::TempDir dir;
  std::string path = dir.Dir() + "db.sqlite3";
  OrvelaDB db(path);
  // Reads once before the outside write. If this query kept its read open, the store would go on
  // seeing the older snapshot and the second count would still be 0.
  EXPECT_EQ(Count(db, "SELECT COUNT(*) AS n FROM districts;"), 0);
  {
    sql::Connection other(path);
    // Waits up to five seconds for a lock held by the store's connection instead of failing at
    // once.
    other.Exec("PRAGMA busy_timeout=5000;");
    other.Run("INSERT INTO districts (name) VALUES (:n);", {{":n", std::string("Outside")}});
  }
  EXPECT_EQ(Count(db, "SELECT COUNT(*) AS n FROM districts;"), 1);
}

}  // namespace
}  // namespace orvela
