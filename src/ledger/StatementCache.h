// A connection's prepared statements kept for reuse, keyed by their SQL text. Parsing and planning
// a statement costs more than running most of the ledger's one-row reads and writes, so each text
// is prepared once and handed out again after a reset. A statement is lent to one holder at a
// time; a second holder of the same text (a nested query) gets a copy of its own.
#pragma once
#include <sqlite3.h>

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvela::sql {

class Statement;
class StatementCache;

// A statement on loan from the cache: reset, unbound and given back when the loan ends.
class CachedStatement {
 public:
  CachedStatement(StatementCache* owner, std::string sql, std::unique_ptr<Statement> statement);
  ~CachedStatement();
  CachedStatement(CachedStatement&& other) noexcept;
  CachedStatement& operator=(CachedStatement&&) = delete;
  CachedStatement(const CachedStatement&) = delete;
  CachedStatement& operator=(const CachedStatement&) = delete;

  Statement& operator*() const { return *statement_; }
  Statement* operator->() const { return statement_.get(); }

 private:
  StatementCache* owner_;
  std::string sql_;
  std::unique_ptr<Statement> statement_;
};

class StatementCache {
 public:
  explicit StatementCache(sqlite3* db) : db_(db) {}
  ~StatementCache();
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // The statement for this text, prepared now only when no idle one is kept; throws Error.
  CachedStatement Borrow(const std::string& sql);
  // Finalises every idle statement (those on loan are finalised when they come back).
  void Clear() noexcept;
  size_t IdleCount() const;

 private:
  friend class CachedStatement;
  void GiveBack(std::string sql, std::unique_ptr<Statement> statement);

  sqlite3* db_;
  // Texts built from user input (a search's column list) could grow this without end: past the
  // limit a returned statement is simply finalised.
  static constexpr size_t kMaxIdle = 256;
  std::unordered_map<std::string, std::vector<std::unique_ptr<Statement>>> idle_;
  size_t idleCount_ = 0;
};

}  // namespace orvela::sql
