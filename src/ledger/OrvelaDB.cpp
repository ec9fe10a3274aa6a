#include "ledger/OrvelaDB.h"

#include <filesystem>

#include "base/Files.h"
#include "base/Log.h"
#include "ledger/RunningTotals.h"
#include "ledger/SchemaVersions.h"

namespace orvela {

namespace {

// Full synchronous commits: an acknowledged receipt is on the disk before the reply goes, so it
// survives a power cut and not only a killed process (imports stay quick as one transaction).
constexpr const char* kConnectionSettings =
    "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA temp_store=MEMORY; "
    "PRAGMA cache_size=-8000; PRAGMA mmap_size=33554432; PRAGMA busy_timeout=5000; "
    "PRAGMA foreign_keys=ON;";

// A reader never writes; query_only turns a write that slipped into a read path into an error.
constexpr const char* kReaderSettings =
    "PRAGMA temp_store=MEMORY; PRAGMA cache_size=-8000; PRAGMA mmap_size=33554432; "
    "PRAGMA busy_timeout=5000; PRAGMA query_only=ON;";

// What the ledger's safety rests on, read back after the settings: the value each must report.
struct CheckedSetting {
  const char* query;
  const char* column;
  const char* expected;
};
constexpr CheckedSetting kCheckedSettings[] = {
    {"PRAGMA journal_mode;", "journal_mode", "wal"},
    {"PRAGMA synchronous;", "synchronous", "2"},
    {"PRAGMA foreign_keys;", "foreign_keys", "1"},
};

// The base schema, as files from before schema versions were kept hold it: ten tables, the phone
// index right after members, the giving index right after receipts, then the one migration that
// needs no version. Everything added since is a step in SchemaVersions.cpp.
constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS church_settings ("
    " id INTEGER PRIMARY KEY CHECK (id = 1),"
    " church_name TEXT NOT NULL, denomination TEXT NOT NULL, motto TEXT NOT NULL,"
    " address_line TEXT NOT NULL, phone_email TEXT NOT NULL, giving_note TEXT NOT NULL,"
    " logo_data_uri TEXT NOT NULL DEFAULT '', brand_color TEXT NOT NULL DEFAULT '#1e3a8a',"
    " group_singular TEXT NOT NULL, group_plural TEXT NOT NULL, project_term TEXT NOT NULL,"
    " fund1_label TEXT NOT NULL, fund2_label TEXT NOT NULL, fund3_label TEXT NOT NULL,"
    " fund4_label TEXT NOT NULL, fund5_label TEXT NOT NULL,"
    " sign1_title TEXT NOT NULL, sign2_title TEXT NOT NULL, sign3_title TEXT NOT NULL);",

    "CREATE TABLE IF NOT EXISTS districts ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE,"
    " leader_name TEXT NOT NULL DEFAULT '');",

    "CREATE TABLE IF NOT EXISTS members ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, member_code TEXT NOT NULL UNIQUE,"
    " full_name TEXT NOT NULL, phone_norm TEXT NOT NULL,"
    " district_id INTEGER NOT NULL REFERENCES districts(id),"
    " role TEXT NOT NULL DEFAULT 'Member', created_at TEXT NOT NULL);",

    "CREATE INDEX IF NOT EXISTS idx_members_phone ON members(phone_norm);",

    "CREATE TABLE IF NOT EXISTS campaigns ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, target_kes REAL NOT NULL,"
    " active INTEGER NOT NULL DEFAULT 1, created_at TEXT NOT NULL);",

    "CREATE TABLE IF NOT EXISTS pledges ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " campaign_id INTEGER NOT NULL REFERENCES campaigns(id),"
    " member_id INTEGER NOT NULL REFERENCES members(id),"
    " pledged_kes REAL NOT NULL, paid_kes REAL NOT NULL DEFAULT 0, due_date TEXT NOT NULL,"
    " UNIQUE(campaign_id, member_id));",

    "CREATE TABLE IF NOT EXISTS receipts ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, receipt_no TEXT NOT NULL UNIQUE,"
    " member_id INTEGER REFERENCES members(id), giver_name TEXT NOT NULL,"
    " payment_mode TEXT NOT NULL, tx_ref TEXT UNIQUE, total_kes REAL NOT NULL,"
    " tithe_kes REAL NOT NULL DEFAULT 0, offering_kes REAL NOT NULL DEFAULT 0,"
    " harambee_kes REAL NOT NULL DEFAULT 0, welfare_kes REAL NOT NULL DEFAULT 0,"
    " thanksgiving_kes REAL NOT NULL DEFAULT 0,"
    " campaign_id INTEGER REFERENCES campaigns(id), notes TEXT NOT NULL DEFAULT '',"
    " created_at TEXT NOT NULL);",

    // The group, member and summary lists total each member's giving on every dashboard load.
    // Without it SQLite builds a throw-away index over all receipts for each of those queries
    // (about 60 ms apiece at 50,000 receipts); with it each is a walk of this index (about 10 ms).
    "CREATE INDEX IF NOT EXISTS idx_receipts_member_total ON receipts(member_id, total_kes);",

    "CREATE TABLE IF NOT EXISTS mpesa_suspense ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, tx_ref TEXT NOT NULL UNIQUE,"
    " sender_phone TEXT NOT NULL, sender_label TEXT NOT NULL, account_hint TEXT NOT NULL,"
    " amount_kes REAL NOT NULL, tx_time TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'OPEN',"
    " matched_receipt_no TEXT NOT NULL DEFAULT '');",

    "CREATE TABLE IF NOT EXISTS sms_outbox ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, recipient_phone TEXT NOT NULL,"
    " message_body TEXT NOT NULL, category TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'QUEUED',"
    " created_at TEXT NOT NULL);",

    "CREATE TABLE IF NOT EXISTS service_attendance ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, service_date TEXT NOT NULL, service_name TEXT NOT NULL,"
    " men_count INTEGER NOT NULL DEFAULT 0, women_count INTEGER NOT NULL DEFAULT 0,"
    " youth_count INTEGER NOT NULL DEFAULT 0, children_count INTEGER NOT NULL DEFAULT 0,"
    " visitors_count INTEGER NOT NULL DEFAULT 0,"
    " first_visitor_name TEXT NOT NULL DEFAULT '', first_visitor_phone TEXT NOT NULL DEFAULT '',"
    " invited_by TEXT NOT NULL DEFAULT '', followup_status TEXT NOT NULL DEFAULT 'Open',"
    " notes TEXT NOT NULL DEFAULT '');",

    "CREATE TABLE IF NOT EXISTS welfare_payouts ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, payout_date TEXT NOT NULL,"
    " beneficiary_name TEXT NOT NULL, beneficiary_phone TEXT NOT NULL DEFAULT '',"
    " category TEXT NOT NULL, amount_kes REAL NOT NULL, approved_by TEXT NOT NULL DEFAULT '',"
    " reference_note TEXT NOT NULL DEFAULT '');",

    // A middle dot (and the same dot encoded twice over) in the contact line becomes "|".
    ("UPDATE church_settings SET phone_email = REPLACE(REPLACE(phone_email, "
     "CAST(X'C382C2B7' AS TEXT), '|'), CAST(X'C2B7' AS TEXT), '|') WHERE id = 1;"),
};

}  // namespace

// ---- Query ----

Query::Query(OrvelaDB& owner, sql::CachedStatement statement) : owner_(owner), statement_(std::move(statement)) {
  ++owner_.liveQueries_;
}

Query::~Query() { --owner_.liveQueries_; }

void Query::Next() {
  if (!eof_) eof_ = !statement_->Step();
}

int Query::Column(std::string_view column) const {
  int index = statement_->ColumnIndex(column);
  if (index < 0) throw sql::Error(SQLITE_RANGE, "Field '" + std::string(column) + "' not found");
  return index;
}

bool Query::IsNull(std::string_view column) const { return eof_ || statement_->IsNull(Column(column)); }
std::string Query::Text(std::string_view column) const { return eof_ ? "" : statement_->Text(Column(column)); }
int64_t Query::Int(std::string_view column) const { return eof_ ? 0 : statement_->Int(Column(column)); }
double Query::Double(std::string_view column) const { return eof_ ? 0 : statement_->Double(Column(column)); }

// ---- OrvelaDB ----

OrvelaDB::OrvelaDB(const std::string& path) {
  namespace fs = std::filesystem;
  path_ = path;
  fs::path full = fs::absolute(fs::path(path));
  if (full.has_parent_path()) fs::create_directories(full.parent_path());
  connection_ = sql::Connection(full.string());
  // The ledger holds members' names, phones and giving: the owner's alone. SQLite gives its
  // journal files the ledger file's permissions.
  if (!MakeFilePrivate(full.string())) throw sql::Error(SQLITE_PERM, "The ledger file could not be made private.");
  ApplyConnectionSettings();
  CreateSchema();
  SeedDefaults();
}

OrvelaDB::OrvelaDB(const std::string& path, ReaderTag) : path_(path), reader_(true) {
  connection_ = sql::Connection(std::filesystem::absolute(std::filesystem::path(path)).string(), SQLITE_OPEN_READWRITE);
  connection_.Exec(kReaderSettings);
}

OrvelaDB::~OrvelaDB() {
  if (!connection_.IsOpen() || reader_) return;  // a reader's connection closes with it
  if (inTransaction_) connection_.TryExec("COMMIT;");
  inTransaction_ = false;
  connection_.TryExec("PRAGMA wal_checkpoint(TRUNCATE); PRAGMA optimize;");
  connection_.Close();
}

void OrvelaDB::ApplyConnectionSettings() {
  connection_.Exec(kConnectionSettings);
  for (const CheckedSetting& setting : kCheckedSettings) {
    sql::Statement statement(connection_.Handle(), setting.query);
    std::string value = statement.Step() ? statement.Text(0) : std::string();
    if (value != setting.expected)
      throw sql::Error(SQLITE_ERROR, std::string("The ledger connection setting ") + setting.column + " is " + value +
                                         " instead of " + setting.expected + ".");
  }
}

std::string OrvelaDB::WriteFailureMessage(const sql::Error& error) {
  log::Error(std::string("A ledger write was refused: ") + error.what());
  switch (error.Code()) {
    case SQLITE_CONSTRAINT_FOREIGNKEY:
      return "The group, member or project this entry refers to does not exist. Please choose one from the list.";
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
      return "This entry is already recorded: a number or code it uses is taken. Please check it and try again.";
    case SQLITE_FULL:
      return "The disk is full, so the entry was not saved. Free some space and try again.";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "The ledger is busy. Please try again in a moment.";
    default:
      return "The entry could not be saved to the ledger. Please try again; the details are in the program's log.";
  }
}

void OrvelaDB::EnsureTransaction() {
  if (!inTransaction_) {
    connection_.Exec("BEGIN;");
    inTransaction_ = true;
  }
}

void OrvelaDB::RunControl(const char* sql) {
  std::string error;
  if (!connection_.TryExec(sql, &error)) log::Error(std::string("The ledger could not run ") + sql + " " + error);
  // COMMIT and ROLLBACK end the transaction whether or not SQLite had one open.
  inTransaction_ = sqlite3_get_autocommit(connection_.Handle()) == 0;
}

void OrvelaDB::Commit() {
  if (groupSize_ > 0) return EndGroupedOperation();
  if (inTransaction_) RunControl("COMMIT;");
}

void OrvelaDB::SetFullDurability(bool full) {
  Commit();
  std::string error;
  const char* sql = full ? "PRAGMA synchronous=FULL; PRAGMA wal_checkpoint(FULL);" : "PRAGMA synchronous=NORMAL;";
  if (!connection_.TryExec(sql, &error)) log::Error("The ledger's durability could not be set: " + error);
}

void OrvelaDB::Rollback() {
  if (groupSize_ > 0) return UndoGroupedOperation();
  if (inTransaction_) RunControl("ROLLBACK;");
}

OrvelaDB::OperationScope::OperationScope(OrvelaDB& db) : db_(db) {
  // Inside an operation group the group's savepoint is this operation's scope.
  if (db_.groupSize_ > 0) {
    db_.writeDepth_ = 1;
    return;
  }
  // Writes that were left loose belong to no operation: they are committed on their own first.
  db_.Commit();
  // The write lock is taken now, so the operation's reads and writes see one state of the ledger.
  db_.connection_.Exec("BEGIN IMMEDIATE;");
  db_.inTransaction_ = true;
  db_.writeDepth_ = 1;
}

OrvelaDB::OperationScope::~OperationScope() {
  db_.writeDepth_ = 0;
  if (open_) db_.Rollback();
}

void OrvelaDB::OperationScope::Commit() {
  open_ = false;
  db_.writeDepth_ = 0;
  if (db_.groupSize_ > 0) return db_.EndGroupedOperation();
  std::string error;
  if (db_.connection_.TryExec("COMMIT;", &error)) {
    db_.inTransaction_ = false;
    return;
  }
  // A COMMIT that failed (a constraint checked at the end, a full disk) leaves the transaction
  // open: it must not land later with someone else's write, and the caller must hear that
  // nothing was saved.
  int code = sqlite3_extended_errcode(db_.connection_.Handle());
  db_.Rollback();
  throw sql::Error(code, "COMMIT failed: " + error);
}

void OrvelaDB::BeginSnapshot() {
  connection_.Exec("BEGIN;");
  inTransaction_ = true;
  inSnapshot_ = true;
}

void OrvelaDB::EndSnapshot() {
  inSnapshot_ = false;
  RunControl("COMMIT;");
}

void OrvelaDB::Execute(const std::string& sql, const sql::Params& params) {
  EnsureTransaction();
  connection_.Run(sql, params);
}

std::unique_ptr<Query> OrvelaDB::OpenQuery(const std::string& sql, const sql::Params& params) {
  // Inside an operation group the reads see the group's own writes and leave them uncommitted.
  bool looseWrites = inTransaction_ && writeDepth_ == 0 && !inSnapshot_ && groupSize_ == 0;
  if (looseWrites && liveQueries_ == 0) RunControl("COMMIT;");
  try {
    return OpenQueryNow(sql, params);
  } catch (const sql::Error& e) {
    if (inTransaction_) throw;
    log::Warning(std::string("A ledger read failed and is tried once more: ") + e.what());
    return OpenQueryNow(sql, params);
  }
}

std::unique_ptr<Query> OrvelaDB::OpenQueryNow(const std::string& sql, const sql::Params& params) {
  sql::CachedStatement statement = connection_.Prepared(sql);
  statement->Bind(params);
  bool hasRow = statement->Step();
  std::unique_ptr<Query> query(new Query(*this, std::move(statement)));
  query->eof_ = !hasRow;
  return query;
}

void OrvelaDB::CreateSchema() {
  EnsureTransaction();
  for (const char* statement : kSchema) connection_.Exec(statement);
  RunControl("COMMIT;");
  UpgradeSchema(connection_);
  EnsureRunningTotals(connection_);
}

void OrvelaDB::SeedDefaults() {
  int64_t count = 0;
  {
    auto query = OpenQuery("SELECT COUNT(*) AS cnt FROM church_settings;");
    count = query->Int("cnt");
  }
  if (count != 0) return;
  ChurchSettings defaults;
  defaults.churchName = "Our Church / Parish";
  defaults.motto = "Serving God & Community in Faithfulness";
  defaults.addressLine = "P.O. Box, Kenya";
  defaults.phoneEmail = "Office Phone | Official Email";
  defaults.givingNote = "Thank you for your faithful giving. May the Lord bless the work of your hands.";
  defaults.brandColor = "#1e3a8a";
  ApplyPreset("general", defaults);
  Result saved = SaveSettings(defaults);
  if (!saved) throw sql::Error(SQLITE_ERROR, saved.message);
}

}  // namespace orvela
