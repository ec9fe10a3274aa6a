#include "ledger/RunningTotals.h"

#include "base/Log.h"
#include "ledger/Period.h"
#include "ledger/SqlKeys.h"

namespace orvela {

namespace {

// Raised whenever the tables or the triggers change shape, so an older layout is rebuilt.
constexpr int kLayout = 1;

constexpr const char* kTables[] = {
    "CREATE TABLE IF NOT EXISTS gift_day_totals ("
    " gift_day TEXT PRIMARY KEY, receipt_count INTEGER NOT NULL DEFAULT 0,"
    " total_cents INTEGER NOT NULL DEFAULT 0, tithe_cents INTEGER NOT NULL DEFAULT 0,"
    " offering_cents INTEGER NOT NULL DEFAULT 0, harambee_cents INTEGER NOT NULL DEFAULT 0,"
    " welfare_cents INTEGER NOT NULL DEFAULT 0, thanksgiving_cents INTEGER NOT NULL DEFAULT 0,"
    " mpesa_cents INTEGER NOT NULL DEFAULT 0, cash_cents INTEGER NOT NULL DEFAULT 0,"
    " other_cents INTEGER NOT NULL DEFAULT 0);",
    "CREATE TABLE IF NOT EXISTS member_gift_totals ("
    " member_id INTEGER PRIMARY KEY, receipt_count INTEGER NOT NULL DEFAULT 0,"
    " total_cents INTEGER NOT NULL DEFAULT 0);",
    "CREATE TABLE IF NOT EXISTS sms_status_counts ("
    " status TEXT PRIMARY KEY, messages INTEGER NOT NULL DEFAULT 0);",
    "CREATE TABLE IF NOT EXISTS running_totals_stamp ("
    " id INTEGER PRIMARY KEY CHECK (id = 1), layout INTEGER NOT NULL, last_receipt_id INTEGER NOT NULL);",
};

constexpr const char* kObjectNames[] = {
    "gift_day_totals",        "member_gift_totals",     "sms_status_counts",      "running_totals_stamp",
    "receipts_totals_insert", "receipts_totals_update", "receipts_totals_delete", "sms_counts_insert",
    "sms_counts_update",      "sms_counts_delete",
};

// The receipt columns the totals depend on; an update touching none of them changes no total.
constexpr const char* kReceiptColumns[] = {
    "member_id",   "payment_mode", "total_kes",        "tithe_kes", "offering_kes", "harambee_kes",
    "welfare_kes", "thanksgiving_kes", "created_at", "paid_at",   "voided_at",
};

std::string Cents(const std::string& kes) { return "CAST(ROUND(" + kes + " * 100) AS INTEGER)"; }

std::string CentsIfMode(const std::string& condition) {
  return "CASE WHEN " + condition + " THEN " + Cents("total_kes") + " ELSE 0 END";
}

// "a = a + excluded.a, ..." for an upsert that adds one row's counts to the stored ones.
std::string AddExcluded(const std::vector<std::string>& columns) {
  std::string set;
  for (const std::string& column : columns) set += (set.empty() ? "" : ", ") + column + " = " + column + " + excluded." + column;
  return set;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

// Adds the live receipts of source (the receipts table, or one row dressed as it) to the day
// totals, each counted sign times (1 to add, -1 to take away). The same statement fills the table
// and keeps it current, so both read a gift's day, fund and way of paying alike.
std::string AddToDays(const std::string& source, const std::string& sign) {
  const std::vector<std::string> columns = {"receipt_count",   "total_cents",        "tithe_cents",
                                            "offering_cents",  "harambee_cents",     "welfare_cents",
                                            "thanksgiving_cents", "mpesa_cents",     "cash_cents",
                                            "other_cents"};
  const std::string mode = ORVELA_MODE_KEY;
  const std::vector<std::string> amounts = {
      "1",
      Cents("total_kes"),
      Cents("tithe_kes"),
      Cents("offering_kes"),
      Cents("harambee_kes"),
      Cents("welfare_kes"),
      Cents("thanksgiving_kes"),
      CentsIfMode(mode + " = 'mpesa'"),
      CentsIfMode(mode + " = 'cashenvelope'"),
      CentsIfMode(mode + " NOT IN ('mpesa', 'cashenvelope')"),
  };
  std::vector<std::string> sums;
  for (const std::string& amount : amounts) sums.push_back("SUM(" + sign + " * " + amount + ")");
  return "INSERT INTO gift_day_totals (gift_day, " + Joined(columns) + ") SELECT " + GiftDaySql() + ", " +
         Joined(sums) + " FROM " + source + " WHERE voided_at = '' GROUP BY 1 ON CONFLICT(gift_day) DO UPDATE SET " +
         AddExcluded(columns) + ";";
}

std::string AddToMembers(const std::string& source, const std::string& sign) {
  return "INSERT INTO member_gift_totals (member_id, receipt_count, total_cents) SELECT member_id, SUM(" + sign +
         "), SUM(" + sign + " * " + Cents("total_kes") + ") FROM " + source +
         " WHERE voided_at = '' AND member_id IS NOT NULL GROUP BY member_id ON CONFLICT(member_id) DO UPDATE SET " +
         AddExcluded({"receipt_count", "total_cents"}) + ";";
}

std::string AddToSmsCounts(const std::string& source, const std::string& sign) {
  return "INSERT INTO sms_status_counts (status, messages) SELECT status, SUM(" + sign + ") FROM " + source +
         " WHERE 1 = 1 GROUP BY status ON CONFLICT(status) DO UPDATE SET " + AddExcluded({"messages"}) + ";";
}

// One trigger row (NEW or OLD) as a one-row table with the receipts' column names.
std::string ReceiptRow(const std::string& row) {
  std::vector<std::string> columns;
  for (const char* column : kReceiptColumns) columns.push_back(row + "." + column + " AS " + column);
  return "(SELECT " + Joined(columns) + ")";
}

std::string SmsRow(const std::string& row) { return "(SELECT " + row + ".status AS status)"; }

std::string ReceiptChange(const std::string& row, const std::string& sign) {
  return AddToDays(ReceiptRow(row), sign) + " " + AddToMembers(ReceiptRow(row), sign);
}

std::vector<std::string> Triggers() {
  std::vector<std::string> columns(std::begin(kReceiptColumns), std::end(kReceiptColumns));
  return {
      "CREATE TRIGGER IF NOT EXISTS receipts_totals_insert AFTER INSERT ON receipts BEGIN " +
          ReceiptChange("NEW", "1") +
          " UPDATE running_totals_stamp SET last_receipt_id = MAX(last_receipt_id, NEW.id) WHERE id = 1; END;",
      "CREATE TRIGGER IF NOT EXISTS receipts_totals_update AFTER UPDATE OF " + Joined(columns) +
          " ON receipts BEGIN " + ReceiptChange("OLD", "-1") + " " + ReceiptChange("NEW", "1") + " END;",
      "CREATE TRIGGER IF NOT EXISTS receipts_totals_delete AFTER DELETE ON receipts BEGIN " +
          ReceiptChange("OLD", "-1") + " END;",
      "CREATE TRIGGER IF NOT EXISTS sms_counts_insert AFTER INSERT ON sms_outbox BEGIN " +
          AddToSmsCounts(SmsRow("NEW"), "1") + " END;",
      "CREATE TRIGGER IF NOT EXISTS sms_counts_update AFTER UPDATE OF status ON sms_outbox BEGIN " +
          AddToSmsCounts(SmsRow("OLD"), "-1") + " " + AddToSmsCounts(SmsRow("NEW"), "1") + " END;",
      "CREATE TRIGGER IF NOT EXISTS sms_counts_delete AFTER DELETE ON sms_outbox BEGIN " +
          AddToSmsCounts(SmsRow("OLD"), "-1") + " END;",
  };
}

std::vector<std::string> RebuildStatements() {
  return {
      "DELETE FROM gift_day_totals;",
      "DELETE FROM member_gift_totals;",
      "DELETE FROM sms_status_counts;",
      AddToDays("receipts", "1"),
      AddToMembers("receipts", "1"),
      AddToSmsCounts("sms_outbox", "1"),
      // layout is this program's own constant, never a value from outside.
      "INSERT OR REPLACE INTO running_totals_stamp (id, layout, last_receipt_id) VALUES (1, " +
          std::to_string(kLayout) + ", COALESCE((SELECT MAX(id) FROM receipts), 0));",
  };
}

bool AllObjectsPresent(sql::Connection& connection) {
  std::string names;
  for (const char* name : kObjectNames) names += std::string(names.empty() ? "'" : ", '") + name + "'";
  sql::Statement count(connection.Handle(), "SELECT COUNT(*) FROM sqlite_master WHERE name IN (" + names + ");");
  return count.Step() && count.Int(0) == static_cast<int64_t>(std::size(kObjectNames));
}

bool StampMatches(sql::Connection& connection) {
  sql::Statement stamp(connection.Handle(),
                       "SELECT layout = :layout AND last_receipt_id >= COALESCE((SELECT MAX(id) FROM receipts), 0) "
                       "FROM running_totals_stamp WHERE id = 1;");
  stamp.Bind(":layout", int64_t{kLayout});
  return stamp.Step() && stamp.Int(0) == 1;
}

}  // namespace

std::vector<std::string> RunningTotalsSchema() {
  std::vector<std::string> statements(std::begin(kTables), std::end(kTables));
  for (std::string& trigger : Triggers()) statements.push_back(std::move(trigger));
  for (std::string& statement : RebuildStatements()) statements.push_back(std::move(statement));
  return statements;
}

bool RunningTotalsCurrent(sql::Connection& connection) {
  return AllObjectsPresent(connection) && StampMatches(connection);
}

void RebuildRunningTotals(sql::Connection& connection) {
  connection.Exec("BEGIN IMMEDIATE;");
  try {
    for (const std::string& statement : RunningTotalsSchema()) connection.Exec(statement);
    connection.Exec("COMMIT;");
  } catch (const sql::Error& e) {
    connection.TryExec("ROLLBACK;");
    log::Error(std::string("The ledger's running totals could not be rebuilt: ") + e.what());
    throw;
  }
}

void RebuildKeptRunningTotals(sql::Connection& connection) {
  bool kept = false;
  {
    sql::Statement table(connection.Handle(),
                         "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'running_totals_stamp';");
    kept = table.Step();
  }
  if (kept) RebuildRunningTotals(connection);
}

void EnsureRunningTotals(sql::Connection& connection) {
  if (RunningTotalsCurrent(connection)) return;
  log::Info("The ledger's running totals were missing or out of date; rebuilding them from the receipts.");
  RebuildRunningTotals(connection);
}

std::string KesFromCents(const std::string& cents) { return "(" + cents + " / 100.0)"; }

std::string KesSums(const std::vector<std::pair<std::string, std::string>>& columnsAndNames) {
  std::vector<std::string> sums;
  for (const auto& [column, name] : columnsAndNames)
    sums.push_back(KesFromCents("COALESCE(SUM(" + column + "),0)") + " AS " + name);
  return Joined(sums);
}

}  // namespace orvela
