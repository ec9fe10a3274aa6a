// Thin RAII wrappers over the SQLite C interface: a connection, a prepared statement and
// named-parameter binding. Every value reaches SQL as a bound parameter, never as text.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ledger/StatementCache.h"

namespace orvela::sql {

// NULL, integer, double or text.
using Value = std::variant<std::nullptr_t, int64_t, double, std::string>;
// Named parameters, each name written with its leading colon (":ref").
using Params = std::vector<std::pair<std::string, Value>>;

class Error : public std::runtime_error {
 public:
  Error(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int Code() const { return code_; }

 private:
  int code_;
};

class Connection {
 public:
  Connection() = default;
  // Opens read-write, creating the file when it is missing; throws Error on failure.
  explicit Connection(const std::string& path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ~Connection();
  Connection(Connection&& other) noexcept
      : handle_(std::exchange(other.handle_, nullptr)), cache_(std::move(other.cache_)) {}
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* Handle() const { return handle_; }
  bool IsOpen() const { return handle_ != nullptr; }
  // Runs one or more statements through sqlite3_exec; throws Error on failure.
  void Exec(const std::string& sql);
  // The same, reporting failure instead of throwing (for lines whose result is not examined).
  bool TryExec(const std::string& sql, std::string* error = nullptr) noexcept;
  // Runs one statement with named parameters to completion; throws Error on failure.
  void Run(const std::string& sql, const Params& params = {});
  // A prepared statement for the text from this connection's cache; throws Error on failure.
  CachedStatement Prepared(const std::string& sql);
  int64_t LastInsertId() const;
  int Changes() const;
  std::string LastError() const;
  void Close() noexcept;

 private:
  sqlite3* handle_ = nullptr;
  std::unique_ptr<StatementCache> cache_;
};

class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void Bind(const Params& params);
  void Bind(const std::string& name, const Value& value);
  // Advances to the next row: true when a row is there, false when done; throws Error on failure.
  bool Step();
  void Reset();

  int ColumnCount() const;
  // Index of a column by its name (as the SELECT names it); -1 when missing.
  int ColumnIndex(std::string_view name) const;
  std::string ColumnName(int index) const;
  bool IsNull(int index) const;
  std::string Text(int index) const;
  int64_t Int(int index) const;
  double Double(int index) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  // The result's column names, read once per run rather than once per value: a run may
  // re-prepare the statement after a schema change, so Reset forgets them. The hint is where the
  // next lookup most likely lands, as rows are mostly read in the SELECT's order.
  mutable std::vector<std::string> columnNames_;
  mutable size_t columnHint_ = 0;
};

}  // namespace orvela::sql
