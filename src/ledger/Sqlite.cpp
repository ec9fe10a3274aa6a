/*
 * Opens SQLite connections, runs statements on them and reads their columns, turning failure codes
 * into Error except where TryExec reports them. A Connection owns the handle and a cache of
 * prepared statements; Run borrows a statement from it, binds the parameters and steps it to the
 * end. Statements depend on the handle, so closing clears the cache before the handle goes. A
 * Statement used again must be Reset before new values are bound.
 */
#include "ledger/Sqlite.h"

#include <mutex>

#include "base/Log.h"

namespace orvela::sql {

namespace {
// SQLite counts its memory under one process-wide lock on every allocation. Nothing here reads
// the count, and connections on several threads (the writer, the readers) would queue on that
// lock. The setting must come before SQLite's first use in the process.
void ConfigureSqliteOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    // SQLite refuses this setting once it has been initialized. Memory counting then merely stays
    // on, so the failure is logged and opening goes on.
    if (int rc = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); rc != SQLITE_OK)
      log::Info(std::string("SQLite keeps counting its memory: ") + sqlite3_errstr(rc));
  });
}

// Prefers the connection's own message, which can name the table or column at fault, and falls
// back to the general text for the code when there is no handle or no message.
std::string MessageOf(sqlite3* db, int rc) {
  if (db) {
    const char* msg = sqlite3_errmsg(db);
    if (msg && *msg) return msg;
  }
  return sqlite3_errstr(rc);
}
}  // namespace

Connection::Connection(const std::string& path, int flags) {
  ConfigureSqliteOnce();
  int rc = sqlite3_open_v2(path.c_str(), &handle_, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails. The message has to be copied
    // before Close frees it, and Close must be called here because the destructor does not run
    // when a constructor throws.
    std::string msg = MessageOf(handle_, rc);
    Close();
    throw Error(rc, msg);
  }
  // From here on errors carry the detailed code, for example SQLITE_CONSTRAINT_UNIQUE instead of
  // plain SQLITE_CONSTRAINT, so code comparing Code() must expect the longer form.
  sqlite3_extended_result_codes(handle_, 1);
  cache_ = std::make_unique<StatementCache>(handle_);
}

Connection::~Connection() { Close(); }

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    // This connection's own handle is closed before it is overwritten, or it would leak. The test
    // above keeps a self-move from closing the connection it should keep.
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
    cache_ = std::move(other.cache_);
  }
  return *this;
}

void Connection::Close() noexcept {
  // The cache goes first, because sqlite3_close_v2 puts off the real close while a statement is
  // still unfinalized. A second Close finds a null handle and does nothing to it.
  if (cache_) cache_->Clear();
  if (handle_) {
    sqlite3_close_v2(handle_);
    handle_ = nullptr;
  }
}

// Stops at the first statement that fails; those before it keep their effect unless the caller
// holds a transaction.
void Connection::Exec(const std::string& sql) {
  std::string error;
  if (!TryExec(sql, &error)) throw Error(sqlite3_errcode(handle_), error);
}

bool Connection::TryExec(const std::string& sql, std::string* error) noexcept {
  char* msg = nullptr;
  int rc = sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, &msg);
  if (rc != SQLITE_OK && error) *error = msg ? msg : sqlite3_errstr(rc);
  // The message is allocated by SQLite and must be released by it, after the copy above; freeing
  // null does nothing.
  sqlite3_free(msg);
  return rc == SQLITE_OK;
}

void Connection::Run(const std::string& sql, const Params& params) {
  CachedStatement st = Prepared(sql);
  st->Bind(params);
  // Any rows are passed over; stepping on to the end is what completes the statement.
  while (st->Step()) {
  }
}

CachedStatement Connection::Prepared(const std::string& sql) {
  // A default-built or moved-from connection has no cache.
  if (!cache_) throw Error(SQLITE_MISUSE, "The ledger connection is not open.");
  return cache_->Borrow(sql);
}

int64_t Connection::LastInsertId() const { return sqlite3_last_insert_rowid(handle_); }
int Connection::Changes() const { return sqlite3_changes(handle_); }
std::string Connection::LastError() const { return handle_ ? sqlite3_errmsg(handle_) : "no connection"; }

Statement::Statement(sqlite3* db, const std::string& sql) : db_(db) {
  // Only the first statement in the text is compiled, as no pointer to the rest is asked for.
  // Scripts of several statements go through Exec.
  int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = MessageOf(db, rc);
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    throw Error(rc, msg);
  }
}

// The source is left with a null statement, so its destructor does not finalize the one taken
// over.
Statement::Statement(Statement&& other) noexcept
    : db_(other.db_),
      stmt_(std::exchange(other.stmt_, nullptr)),
      columnNames_(std::move(other.columnNames_)),
      columnHint_(other.columnHint_) {}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

void Statement::Bind(const Params& params) {
  for (const auto& [name, value] : params) Bind(name, value);
}

void Statement::Bind(const std::string& name, const Value& value) {
  int index = sqlite3_bind_parameter_index(stmt_, name.c_str());
  if (index == 0) return;  // a parameter the statement does not use
  int rc = SQLITE_OK;
  if (std::holds_alternative<std::nullptr_t>(value)) {
    rc = sqlite3_bind_null(stmt_, index);
  } else if (auto* i = std::get_if<int64_t>(&value)) {
    rc = sqlite3_bind_int64(stmt_, index, *i);
  } else if (auto* d = std::get_if<double>(&value)) {
    rc = sqlite3_bind_double(stmt_, index, *d);
  } else {
    const auto& s = std::get<std::string>(value);
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's string may go away
    // before the statement runs.
    rc = sqlite3_bind_text(stmt_, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  if (rc != SQLITE_OK) throw Error(rc, MessageOf(db_, rc));
}

bool Statement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw Error(rc, MessageOf(db_, rc));
}

void Statement::Reset() {
  // The return code only repeats the failure of the last step, which Step has already thrown.
  sqlite3_reset(stmt_);
  // A reset alone keeps the bound values, and a parameter left unbound in the next run would
  // silently reuse the old one.
  sqlite3_clear_bindings(stmt_);
  columnNames_.clear();
  columnHint_ = 0;
}

int Statement::ColumnCount() const { return sqlite3_column_count(stmt_); }

int Statement::ColumnIndex(std::string_view name) const {
  if (columnNames_.empty()) {
    int n = sqlite3_column_count(stmt_);
    columnNames_.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const char* col = sqlite3_column_name(stmt_, i);
      columnNames_.emplace_back(col ? col : "");
    }
  }
  const size_t n = columnNames_.size();
  for (size_t step = 0; step < n; ++step) {
    // Searches in a circle from the hint. With columns id, name, phone, finding id sets the hint
    // to 1, name is then found at the first try, and phone sets it back to 0 for the next row.
    // With no columns the loop never runs, so n is not 0 here.
    size_t i = (columnHint_ + step) % n;
    if (columnNames_[i] == name) {
      columnHint_ = i + 1 == n ? 0 : i + 1;
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string Statement::ColumnName(int index) const {
  const char* col = sqlite3_column_name(stmt_, index);
  return col ? col : "";
}

// Ask this before reading the column as another type, as a conversion can make SQLite's reported
// type meaningless.
bool Statement::IsNull(int index) const { return sqlite3_column_type(stmt_, index) == SQLITE_NULL; }

std::string Statement::Text(int index) const {
  // The text is fetched before its length, since fetching may convert the value and change the
  // byte count. NULL comes back as an empty string; IsNull tells the two apart.
  const unsigned char* text = sqlite3_column_text(stmt_, index);
  if (!text) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt_, index)));
}

// NULL reads as 0 here and in Double.
int64_t Statement::Int(int index) const { return sqlite3_column_int64(stmt_, index); }
double Statement::Double(int index) const { return sqlite3_column_double(stmt_, index); }

}  // namespace orvela::sql
