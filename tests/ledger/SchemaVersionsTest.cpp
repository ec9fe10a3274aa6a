// The ledger file's schema version: a file written before versions were kept (the fixture holds
// one, made with that release's schema and the rows its operations insert) opens, is upgraded in
// place and loses nothing; a fresh file and an upgraded one end alike; a file from a newer
// release is refused rather than guessed at.
#include <gtest/gtest.h>

#include <filesystem>

#include "ledger/OrvelaDB.h"
#include "ledger/SchemaVersions.h"
#include "ledger/ServiceBatch.h"
#include "support/ScratchFigures.h"
#include "support/TempDir.h"
#include "TestPaths.h"

namespace orvela {
namespace {

const char* kFixture = ORVELA_SOURCE_DIR "/tests/ledger/fixtures/ledger_before_versions.sql";

// A ledger file at path holding the fixture, exactly as the earlier release left it.
void WriteEarlierLedger(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  sql::Connection connection(path);
  connection.Exec(test::ReadFile(kFixture));
}

std::string Text(OrvelaDB& db, const std::string& sql) {
  auto q = db.OpenQuery(sql);
  return q->Eof() ? "" : q->Text("v");
}

int StoredVersion(const std::string& path) {
  sql::Connection connection(path);
  return StoredSchemaVersion(connection);
}

// Every column name of a table, in order, joined by commas.
std::string Columns(OrvelaDB& db, const std::string& table) {
  std::string names;
  for (auto q = db.OpenQuery("SELECT name FROM pragma_table_info(:t) ORDER BY cid;", {{":t", table}}); !q->Eof();
       q->Next())
    names += q->Text("name") + ",";
  return names;
}

TEST(SchemaVersions, EarlierFileIsUpgradedInPlaceWithNothingLost) {
  test::TempDir dir;
  const std::string path = dir.Dir() + "data/orvela_vinto.sqlite3";
  WriteEarlierLedger(path);
  ASSERT_EQ(StoredVersion(path), 0);
  {
    OrvelaDB db(path);
    ChurchSettings s = db.LoadSettings();
    EXPECT_EQ(s.churchName, "St. Jude Parish Kawangware");
    EXPECT_EQ(s.fund2Label, "Sadaka (Sunday Offering)");
    EXPECT_EQ(s.amountCapKes, 100000000);
    EXPECT_EQ(s.confirmAboveKes, 100000);
    const struct {
      const char* sql;
      const char* expected;
    } rows[] = {
        {"SELECT group_concat(name || '/' || leader_name, ';') AS v FROM districts;", "St. Peter/Mary W.;St. Paul/"},
        {"SELECT group_concat(member_code || '/' || full_name || '/' || phone_norm || '/' || active, ';') AS v "
         "FROM members;",
         "MBR-0001/Joseph Kamau/254712345678/1;MBR-0002/Grace Atieno/254722000111/1"},
        {"SELECT group_concat(receipt_no || '/' || COALESCE(tx_ref, '-') || '/' || total_kes || '/' || tithe_kes || '/' "
         "|| welfare_kes || '/' || thanksgiving_kes || '/' || created_at || '/' || voided_at || '/' || print_count, ';') "
         "AS v FROM receipts;",
         "RCT-2026-0001/SAB1234XYZ/4500.0/1000.0/0.0/0.0/2026-03-01 10:00:00//0;"
         "RCT-2026-0002/-/3000.0/0.0/1000.0/2000.0/2026-03-01 10:05:00//0;"
         "RCT-2026-0003/-/200.0/0.0/0.0/0.0/2026-03-01 10:06:00//0"},
        {"SELECT pledged_kes || '/' || paid_kes || '/' || due_date AS v FROM pledges;", "20000.0/3000.0/2026-12-31"},
        {"SELECT title || '/' || target_kes || '/' || active AS v FROM campaigns;", "New Church Roof/500000.0/1"},
        {"SELECT tx_ref || '/' || status || '/' || amount_kes AS v FROM mpesa_suspense;", "SCC9999AAA/OPEN/1500.0"},
        {"SELECT status || '/' || recipient_phone AS v FROM sms_outbox;", "QUEUED/254712345678"},
        {"SELECT (men_count + women_count + youth_count + children_count + visitors_count) || '/' || "
         "first_visitor_name AS v FROM service_attendance;",
         "147/Peter Mwangi"},
        {"SELECT beneficiary_name || '/' || amount_kes AS v FROM welfare_payouts;", "Widow Njeri/2500.0"},
    };
    for (const auto& row : rows) EXPECT_EQ(Text(db, row.sql), row.expected) << row.sql;
    DashboardFigures f = db.LoadDashboardFigures();
    EXPECT_EQ(f.total, 7700);
    EXPECT_EQ(f.receiptCount, 3);
    // The receipts numbering goes on where the earlier release stopped.
    EXPECT_EQ(db.NextReceiptNo().substr(9), "0004");
    // A receipt of the earlier release reprints with today's settings: it kept none of its own.
    auto reprint = db.ReprintReceipt("RCT-2026-0002");
    ASSERT_TRUE(reprint) << reprint.Message();
    EXPECT_EQ(reprint.value.copyNumber, 1);
    EXPECT_EQ(reprint.value.settingsSnapshot, "");
  }
  EXPECT_EQ(StoredVersion(path), CurrentSchemaVersion());
}

TEST(SchemaVersions, UpgradedFileHasTheSameTablesAsAFreshOne) {
  test::TempDir dir;
  const std::string earlier = dir.Dir() + "old/ledger.sqlite3";
  WriteEarlierLedger(earlier);
  OrvelaDB upgraded(earlier);
  OrvelaDB fresh(dir.Dir() + "new/ledger.sqlite3");
  for (const char* table : {"church_settings", "districts", "members", "campaigns", "pledges", "receipts",
                            "mpesa_suspense", "sms_outbox", "service_attendance", "welfare_payouts", "member_history",
                            "pledge_history", "ledger_audit", "service_batches", "batch_cash_count",
                            "gift_day_totals", "member_gift_totals", "sms_status_counts", "running_totals_stamp"}) {
    EXPECT_FALSE(Columns(fresh, table).empty()) << table;
    EXPECT_EQ(Columns(upgraded, table), Columns(fresh, table)) << table;
  }
}

TEST(SchemaVersions, ReopeningRunsNoStepTwice) {
  test::TempDir dir;
  const std::string path = dir.Dir() + "ledger.sqlite3";
  WriteEarlierLedger(path);
  { OrvelaDB first(path); }
  { OrvelaDB second(path); }
  EXPECT_EQ(StoredVersion(path), CurrentSchemaVersion());
}

TEST(SchemaVersions, FileFromANewerReleaseIsRefusedUntouched) {
  test::TempDir dir;
  const std::string path = dir.Dir() + "ledger.sqlite3";
  { OrvelaDB db(path); }
  {
    sql::Connection connection(path);
    connection.Exec("PRAGMA user_version = " + std::to_string(CurrentSchemaVersion() + 1) + ";");
  }
  EXPECT_THROW(OrvelaDB db(path), sql::Error);
  EXPECT_EQ(StoredVersion(path), CurrentSchemaVersion() + 1);
}

// The fixture as the release that first kept schema versions left it: its first step run, no more.
void WriteVersionOneLedger(const std::string& path) {
  WriteEarlierLedger(path);
  sql::Connection connection(path);
  for (const char* statement : SchemaSteps().front().sql) connection.Exec(statement);
  connection.Exec("PRAGMA user_version = 1;");
}

TEST(SchemaVersions, FileWithoutBatchesGainsThemWithNothingLost) {
  test::TempDir dir;
  for (bool fromVersionOne : {false, true}) {
    const std::string path = dir.Dir() + (fromVersionOne ? "one" : "zero") + "/ledger.sqlite3";
    if (fromVersionOne) WriteVersionOneLedger(path);
    else WriteEarlierLedger(path);
    OrvelaDB db(path);
    // The settings row written before there was a fiscal year keeps its words and starts the year in January.
    ChurchSettings s = db.LoadSettings();
    EXPECT_EQ(s.churchName, "St. Jude Parish Kawangware");
    EXPECT_EQ(s.fiscalYearStartMonth, 1);
    EXPECT_EQ(Text(db, "SELECT group_concat(receipt_no || '/' || total_kes || '/' || COALESCE(batch_id, 'none'), ';') AS v "
                       "FROM receipts;"),
              "RCT-2026-0001/4500.0/none;RCT-2026-0002/3000.0/none;RCT-2026-0003/200.0/none");
    EXPECT_EQ(db.LoadDashboardFigures().total, 7700);
    // The old receipts count in the month they were made.
    auto march = ResolvePeriod({"month", "", "", "2026-03", 0}, s.fiscalYearStartMonth);
    ASSERT_TRUE(march);
    EXPECT_EQ(db.LoadDashboardFigures(march.value).total, 7700);
    // And the upgraded file takes batches and the new setting.
    auto batch = OpenBatch(db, {"2026-03-08", "Sunday Main Service", ""});
    ASSERT_TRUE(batch) << batch.Message();
    s.fiscalYearStartMonth = 7;
    ASSERT_TRUE(db.SaveSettings(s));
    EXPECT_EQ(db.LoadSettings().fiscalYearStartMonth, 7);
  }
}

// The fixture as a release with batches left it: the first two steps run, no more.
void WriteVersionTwoLedger(const std::string& path) {
  WriteVersionOneLedger(path);
  sql::Connection connection(path);
  for (const char* statement : SchemaSteps()[1].sql) connection.Exec(statement);
  connection.Exec("PRAGMA user_version = 2;");
}

// The query plan of the statement import's member lookup, as SQLite reports it.
// How SQLite will run a query: its plan's steps, joined.
std::string QueryPlan(OrvelaDB& db, const std::string& query) {
  sql::Statement plan(db.Handle(), "EXPLAIN QUERY PLAN " + query);
  std::string text;
  while (plan.Step()) text += plan.Text(3) + ";";
  return text;
}

std::string MemberLookupPlan(OrvelaDB& db) {
  return QueryPlan(db, "SELECT id FROM members WHERE merged_into IS NULL AND "
                       "(phone_norm = '254700000000' OR UPPER(member_code) = 'MBR-0001') LIMIT 1;");
}

TEST(SchemaVersions, FileWithoutRunningTotalsGainsThemFilledFromItsReceipts) {
  test::TempDir dir;
  for (int version : {0, 2}) {
    const std::string path = dir.Dir() + std::to_string(version) + "/ledger.sqlite3";
    if (version == 2) WriteVersionTwoLedger(path);
    else WriteEarlierLedger(path);
    ASSERT_EQ(StoredVersion(path), version);
    {
      OrvelaDB db(path);
      DashboardFigures f = db.LoadDashboardFigures();
      EXPECT_EQ(f.total, 7700) << version;
      EXPECT_EQ(f.receiptCount, 3) << version;
      EXPECT_EQ(f.queuedSms, 1) << version;
      test::ExpectFiguresFromScratch(db, {"2026-03-01", "2026-03-31", "March 2026"}, std::to_string(version));
      // The member lookup walks the phone and code indexes instead of reading every member.
      std::string plan = MemberLookupPlan(db);
      EXPECT_NE(plan.find("idx_members_code_upper"), std::string::npos) << plan;
      EXPECT_EQ(plan.find("SCAN members"), std::string::npos) << plan;
    }
    EXPECT_EQ(StoredVersion(path), CurrentSchemaVersion());
  }
}

// The statement import's question for each line: was this payment code seen, or voided, before?
std::string SeenCodePlan(OrvelaDB& db) {
  return QueryPlan(db, "SELECT 1 FROM receipts WHERE tx_ref = 'QWE123' UNION ALL SELECT 1 FROM mpesa_suspense "
                       "WHERE tx_ref = 'QWE123' UNION ALL SELECT 1 FROM receipts WHERE voided_tx_ref = 'QWE123' "
                       "AND voided_tx_ref <> '';");
}

TEST(SchemaVersions, VersionThreeFileGainsTheVoidedCodeIndexSoAnImportReadsNoWholeTable) {
  test::TempDir dir;
  const std::string path = dir.Dir() + "ledger.sqlite3";
  { OrvelaDB db(path); }
  {
    // A file as release 3 left it: no index on voided codes.
    sql::Connection connection(path);
    connection.Exec("DROP INDEX idx_receipts_voided_tx_ref;");
    connection.Exec("PRAGMA user_version = 3;");
  }
  ASSERT_EQ(StoredVersion(path), 3);
  OrvelaDB reopened(path);
  EXPECT_EQ(StoredVersion(path), CurrentSchemaVersion());
  std::string plan = SeenCodePlan(reopened);
  EXPECT_NE(plan.find("idx_receipts_voided_tx_ref"), std::string::npos) << plan;
  EXPECT_EQ(plan.find("SCAN"), std::string::npos) << plan;
}

TEST(SchemaVersions, StepsCountUpWithoutGaps) {
  int expected = 1;
  for (const SchemaStep& step : SchemaSteps()) EXPECT_EQ(step.version, expected++);
}

}  // namespace
}  // namespace orvela
