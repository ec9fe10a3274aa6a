#include "ledger/RunningTotals.h"

#include <utility>

#include "base/Log.h"
#include "ledger/Period.h"
#include "ledger/SqlKeys.h"

namespace orvela {

namespace {

// Raised whenever the tables or the triggers change shape, so an older layout is rebuilt.
// 2: the triggers name the fired row's columns directly.
constexpr int kLayout = 2;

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

// Where a statement below reads receipts: the whole table (to fill the totals), or the one row a
// trigger fired for, added or taken away (to keep them current). The same statements do both, so
// both read a gift's day, fund and way of paying alike. A trigger's statement names the row's
// columns directly rather than dressing the row as a table: every connection parses the triggers
// when it first reads the ledger, and the shorter text also runs sooner with every receipt.
struct Receipts {
  std::string row;   // "NEW." or "OLD." for a trigger's row, "" for the table
  bool takeAway = false;

  bool WholeTable() const { return row.empty(); }
  // A receipt's value as the statement adds it: summed over the table, signed for one row.
  std::string Amount(const std::string& value) const {
    if (WholeTable()) return "SUM(" + value + ")";
    return takeAway ? "-(" + value + ")" : value;
  }
  std::string From() const { return WholeTable() ? " FROM receipts" : ""; }
  std::string GroupBy(const std::string& key) const { return WholeTable() ? " GROUP BY " + key : ""; }
  // The way-of-paying key of SqlKeys.h over this source's payment_mode.
  std::string ModeKey() const {
    std::string key = ORVELA_MODE_KEY;
    return key.replace(key.find("payment_mode"), std::string("payment_mode").size(), row + "payment_mode");
  }
};

// Adds the live receipts of the source to the day totals. The inner select works out each
// receipt's day (d), total in cents (t), way of paying (k) and fund amounts once.
std::string AddToDays(const Receipts& from) {
  const std::vector<std::string> columns = {"receipt_count",   "total_cents",        "tithe_cents",
                                            "offering_cents",  "harambee_cents",     "welfare_cents",
                                            "thanksgiving_cents", "mpesa_cents",     "cash_cents",
                                            "other_cents"};
  const std::string& r = from.row;
  const std::vector<std::string> perReceipt = {
      GiftDaySql(r) + " AS d",
      Cents(r + "total_kes") + " AS t",
      Cents(r + "tithe_kes") + " AS tithe",
      Cents(r + "offering_kes") + " AS offering",
      Cents(r + "harambee_kes") + " AS harambee",
      Cents(r + "welfare_kes") + " AS welfare",
      Cents(r + "thanksgiving_kes") + " AS thanksgiving",
      from.ModeKey() + " AS k",
      r + "voided_at AS voided_at",
  };
  std::vector<std::string> amounts;
  for (const char* value : {"1", "t", "tithe", "offering", "harambee", "welfare", "thanksgiving",
                            "CASE k WHEN 'mpesa' THEN t ELSE 0 END", "CASE k WHEN 'cashenvelope' THEN t ELSE 0 END",
                            "CASE WHEN k NOT IN ('mpesa', 'cashenvelope') THEN t ELSE 0 END"})
    amounts.push_back(from.Amount(value));
  return "INSERT INTO gift_day_totals (gift_day, " + Joined(columns) + ") SELECT d, " + Joined(amounts) +
         " FROM (SELECT " + Joined(perReceipt) + from.From() + ") WHERE voided_at = ''" + from.GroupBy("d") +
         " ON CONFLICT(gift_day) DO UPDATE SET " + AddExcluded(columns) + ";";
}

std::string AddToMembers(const Receipts& from) {
  const std::string& r = from.row;
  return "INSERT INTO member_gift_totals (member_id, receipt_count, total_cents) SELECT " + r + "member_id, " +
         from.Amount("1") + ", " + from.Amount(Cents(r + "total_kes")) + from.From() + " WHERE " + r +
         "voided_at = '' AND " + r + "member_id IS NOT NULL" + from.GroupBy(r + "member_id") +
         " ON CONFLICT(member_id) DO UPDATE SET " + AddExcluded({"receipt_count", "total_cents"}) + ";";
}

std::string AddToSmsCounts(const std::string& source, const std::string& sign) {
  return "INSERT INTO sms_status_counts (status, messages) SELECT status, SUM(" + sign + ") FROM " + source +
         " WHERE 1 = 1 GROUP BY status ON CONFLICT(status) DO UPDATE SET " + AddExcluded({"messages"}) + ";";
}

std::string SmsRow(const std::string& row) { return "(SELECT " + row + ".status AS status)"; }

std::string ReceiptChange(const Receipts& row) { return AddToDays(row) + " " + AddToMembers(row); }

std::vector<std::string> Triggers() {
  std::vector<std::string> columns(std::begin(kReceiptColumns), std::end(kReceiptColumns));
  const Receipts added{"NEW.", false};
  const Receipts removed{"OLD.", true};
  // Each trigger's name and what follows it.
  const std::pair<const char*, std::string> triggers[] = {
      {"receipts_totals_insert",
       "AFTER INSERT ON receipts BEGIN " + ReceiptChange(added) +
           " UPDATE running_totals_stamp SET last_receipt_id = MAX(last_receipt_id, NEW.id) WHERE id = 1; END;"},
      {"receipts_totals_update", "AFTER UPDATE OF " + Joined(columns) + " ON receipts BEGIN " +
                                     ReceiptChange(removed) + " " + ReceiptChange(added) + " END;"},
      {"receipts_totals_delete", "AFTER DELETE ON receipts BEGIN " + ReceiptChange(removed) + " END;"},
      {"sms_counts_insert", "AFTER INSERT ON sms_outbox BEGIN " + AddToSmsCounts(SmsRow("NEW"), "1") + " END;"},
      {"sms_counts_update", "AFTER UPDATE OF status ON sms_outbox BEGIN " + AddToSmsCounts(SmsRow("OLD"), "-1") +
                                " " + AddToSmsCounts(SmsRow("NEW"), "1") + " END;"},
      {"sms_counts_delete", "AFTER DELETE ON sms_outbox BEGIN " + AddToSmsCounts(SmsRow("OLD"), "-1") + " END;"},
  };
  // A layout change must replace the triggers an older layout left, not keep them.
  std::vector<std::string> statements;
  for (const auto& [name, definition] : triggers) statements.push_back(std::string("DROP TRIGGER IF EXISTS ") + name + ";");
  for (const auto& [name, definition] : triggers)
    statements.push_back(std::string("CREATE TRIGGER ") + name + " " + definition);
  return statements;
}

std::vector<std::string> RebuildStatements() {
  return {
      "DELETE FROM gift_day_totals;",
      "DELETE FROM member_gift_totals;",
      "DELETE FROM sms_status_counts;",
      AddToDays(Receipts{}),
      AddToMembers(Receipts{}),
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
