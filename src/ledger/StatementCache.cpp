/*
 * Lends prepared SQLite statements by SQL text and takes them back when the loan ends. Borrow pops
 * an idle statement or prepares a new one; the CachedStatement destructor returns it through
 * GiveBack, which resets it for the next Borrow. idleCount_ is the total over the lists in idle_,
 * so a push, pop or clear must change both.
 */
#include "ledger/StatementCache.h"

#include <utility>

#include "ledger/Sqlite.h"

namespace orvela::sql {

CachedStatement::CachedStatement(StatementCache* owner, std::string sql, std::unique_ptr<Statement> statement)
    : owner_(owner), sql_(std::move(sql)), statement_(std::move(statement)) {}

// The source's owner becomes null, so its destructor gives nothing back and the loan ends once.
CachedStatement::CachedStatement(CachedStatement&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)),
      sql_(std::move(other.sql_)),
      statement_(std::move(other.statement_)) {}

CachedStatement::~CachedStatement() {
  if (owner_ && statement_) owner_->GiveBack(std::move(sql_), std::move(statement_));
}

StatementCache::~StatementCache() { Clear(); }

CachedStatement StatementCache::Borrow(const std::string& sql) {
  auto found = idle_.find(sql);
  if (found != idle_.end() && !found->second.empty()) {
    std::unique_ptr<Statement> statement = std::move(found->second.back());
    found->second.pop_back();
    --idleCount_;
    return CachedStatement(this, sql, std::move(statement));
  }
  return CachedStatement(this, sql, std::make_unique<Statement>(db_, sql));
}

void StatementCache::GiveBack(std::string sql, std::unique_ptr<Statement> statement) {
  // Reset releases the statement's hold on its read snapshot, so an idle one never pins the log.
  statement->Reset();
  if (idleCount_ >= kMaxIdle) return;
  idle_[std::move(sql)].push_back(std::move(statement));
  ++idleCount_;
}

void StatementCache::Clear() noexcept {
  idle_.clear();
  idleCount_ = 0;
}

size_t StatementCache::IdleCount() const { return idleCount_; }

}  // namespace orvela::sql
