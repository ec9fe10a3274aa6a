#include "ledger/SchemaVersions.h"

#include <string>

#include "base/Log.h"
#include "ledger/RunningTotals.h"

namespace orvela {

namespace {

// Version 1: corrections without deleting (void, reprint count, the church as it was when a
// receipt was made, the payment's own time), members and groups kept but set aside, pledge and
// member histories, the ledger's own audit trail, and the money limits in the settings row.
const SchemaStep kVersion1 = {
    1,
    {
        "ALTER TABLE church_settings ADD COLUMN amount_cap_kes REAL NOT NULL DEFAULT 100000000;",
        "ALTER TABLE church_settings ADD COLUMN confirm_above_kes REAL NOT NULL DEFAULT 100000;",
        "ALTER TABLE receipts ADD COLUMN paid_at TEXT NOT NULL DEFAULT '';",
        "ALTER TABLE receipts ADD COLUMN settings_json TEXT NOT NULL DEFAULT '';",
        "ALTER TABLE receipts ADD COLUMN print_count INTEGER NOT NULL DEFAULT 0;",
        "ALTER TABLE receipts ADD COLUMN voided_at TEXT NOT NULL DEFAULT '';",
        "ALTER TABLE receipts ADD COLUMN voided_by TEXT NOT NULL DEFAULT '';",
        "ALTER TABLE receipts ADD COLUMN void_reason TEXT NOT NULL DEFAULT '';",
        // A void frees tx_ref (unique) for the payment's right receipt; the code stays readable here.
        "ALTER TABLE receipts ADD COLUMN voided_tx_ref TEXT NOT NULL DEFAULT '';",
        // The member lists total live receipts only; this keeps each a walk of one index.
        "CREATE INDEX IF NOT EXISTS idx_receipts_member_live ON receipts(member_id, voided_at, total_kes);",
        "ALTER TABLE members ADD COLUMN active INTEGER NOT NULL DEFAULT 1;",
        "ALTER TABLE members ADD COLUMN merged_into INTEGER REFERENCES members(id);",
        "ALTER TABLE districts ADD COLUMN active INTEGER NOT NULL DEFAULT 1;",
        "CREATE TABLE IF NOT EXISTS member_history ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT, member_id INTEGER NOT NULL REFERENCES members(id),"
        " changed_at TEXT NOT NULL, changed_by TEXT NOT NULL DEFAULT '', change_note TEXT NOT NULL);",
        "CREATE TABLE IF NOT EXISTS pledge_history ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT, pledge_id INTEGER NOT NULL REFERENCES pledges(id),"
        " changed_at TEXT NOT NULL, changed_by TEXT NOT NULL DEFAULT '',"
        " old_kes REAL NOT NULL, new_kes REAL NOT NULL, old_due TEXT NOT NULL, new_due TEXT NOT NULL,"
        " change_note TEXT NOT NULL DEFAULT '');",
        "CREATE TABLE IF NOT EXISTS ledger_audit ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT, happened_at TEXT NOT NULL, actor TEXT NOT NULL DEFAULT '',"
        " event TEXT NOT NULL);",
    },
};

// Version 2: Sunday batches. A batch gathers one service's gifts, with the cash count by notes and
// coins, the two counters and its closing; a receipt names its batch. The church's fiscal year
// start month joins the settings row (January, the calendar year, for every earlier file).
const SchemaStep kVersion2 = {
    2,
    {
        "ALTER TABLE church_settings ADD COLUMN fiscal_year_start_month INTEGER NOT NULL DEFAULT 1;",
        "CREATE TABLE IF NOT EXISTS service_batches ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT, service_date TEXT NOT NULL, service_name TEXT NOT NULL,"
        " opened_at TEXT NOT NULL, opened_by TEXT NOT NULL DEFAULT '',"
        " counter1 TEXT NOT NULL DEFAULT '', counter2 TEXT NOT NULL DEFAULT '', counted_at TEXT NOT NULL DEFAULT '',"
        " closed_at TEXT NOT NULL DEFAULT '', closed_by TEXT NOT NULL DEFAULT '');",
        "CREATE TABLE IF NOT EXISTS batch_cash_count ("
        " batch_id INTEGER NOT NULL REFERENCES service_batches(id), face_value INTEGER NOT NULL,"
        " pieces INTEGER NOT NULL, PRIMARY KEY (batch_id, face_value));",
        "ALTER TABLE receipts ADD COLUMN batch_id INTEGER REFERENCES service_batches(id);",
        "CREATE INDEX IF NOT EXISTS idx_receipts_batch ON receipts(batch_id);",
    },
};

// Version 3: running totals of giving per day and per member and of the outbox per status, kept by
// triggers and filled here from what the file holds (RunningTotals.cpp); and an index on the upper-cased
// member code, which the statement import matches an account reference against.
const SchemaStep& Version3() {
  static const std::vector<std::string> statements = [] {
    std::vector<std::string> all = {
        "CREATE INDEX IF NOT EXISTS idx_members_code_upper ON members(UPPER(member_code));",
        // The outbox's delivery reads the queued messages only; most of the outbox is sent.
        "CREATE INDEX IF NOT EXISTS idx_sms_outbox_queued ON sms_outbox(id) WHERE status = 'QUEUED';",
    };
    for (std::string& statement : RunningTotalsSchema()) all.push_back(std::move(statement));
    return all;
  }();
  static const SchemaStep step = [] {
    SchemaStep built{3, {}};
    for (const std::string& statement : statements) built.sql.push_back(statement.c_str());
    return built;
  }();
  return step;
}

// Version 4: an index on a voided receipt's payment code. The statement import asks, for every
// line, whether its code was voided before; without the index each line read every receipt, so an
// import slowed as the ledger grew. Only voided receipts carry a code there.
const SchemaStep kVersion4 = {
    4,
    {
        "CREATE INDEX IF NOT EXISTS idx_receipts_voided_tx_ref ON receipts(voided_tx_ref) WHERE voided_tx_ref <> '';",
    },
};

void RunStep(sql::Connection& connection, const SchemaStep& step) {
  connection.Exec("BEGIN IMMEDIATE;");
  try {
    for (const char* statement : step.sql) connection.Exec(statement);
    // user_version takes no bound parameter; the number is this program's own constant.
    connection.Exec("PRAGMA user_version = " + std::to_string(step.version) + ";");
    connection.Exec("COMMIT;");
  } catch (const sql::Error& e) {
    connection.TryExec("ROLLBACK;");
    log::Error("Upgrading the ledger to schema version " + std::to_string(step.version) + " failed: " + e.what());
    throw;
  }
}

}  // namespace

const std::vector<SchemaStep>& SchemaSteps() {
  static const std::vector<SchemaStep> steps = {kVersion1, kVersion2, Version3(), kVersion4};
  return steps;
}

int CurrentSchemaVersion() { return SchemaSteps().back().version; }

int StoredSchemaVersion(sql::Connection& connection) {
  sql::Statement statement(connection.Handle(), "PRAGMA user_version;");
  return statement.Step() ? static_cast<int>(statement.Int(0)) : 0;
}

void UpgradeSchema(sql::Connection& connection) {
  int stored = StoredSchemaVersion(connection);
  if (stored > CurrentSchemaVersion())
    throw sql::Error(SQLITE_ERROR, "This ledger file was written by a newer release of the program (schema version " +
                                       std::to_string(stored) + "); please install that release to open it.");
  for (const SchemaStep& step : SchemaSteps())
    if (step.version > stored) RunStep(connection, step);
}

}  // namespace orvela
