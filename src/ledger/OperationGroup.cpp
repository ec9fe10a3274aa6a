/*
 * Batches many ledger operations into one transaction, with a savepoint around the operation in
 * progress. While groupSize_ is above 0, OrvelaDB's Commit and Rollback act on that savepoint
 * instead of the transaction. Finish commits the rest; without it the destructor undoes the open
 * operation and commits the others.
 */
#include "ledger/OperationGroup.h"

#include <stdexcept>
#include <string>
#include <string_view>

#include "base/Log.h"
#include "ledger/OrvelaDB.h"

namespace orvela {

namespace {
// The savepoint that holds the group's operation in progress.
constexpr std::string_view kSavepointName = "grouped_operation";

// "<command> <the savepoint>;"
std::string OnSavepoint(std::string_view command) {
  return std::string(command) + ' ' + std::string(kSavepointName) + ';';
}
}  // namespace

OperationGroup::OperationGroup(OrvelaDB& db, int size) : db_(db) {
  // Loose writes are committed before groupSize_ is set, while Commit still means a real COMMIT.
  db_.Commit();
  db_.EnsureTransaction();
  db_.connection_.Exec(OnSavepoint("SAVEPOINT"));
  db_.groupSize_ = size > 0 ? size : 1;
  db_.groupPending_ = 0;
}

OperationGroup::~OperationGroup() {
  if (finished_) return;
  // Cleared first so that the Commit below ends the transaction, not just a savepoint.
  db_.groupSize_ = 0;
  std::string error;
  if (!db_.connection_.TryExec(OnSavepoint("ROLLBACK TO") + " " + OnSavepoint("RELEASE"), &error))
    log::Error("An unfinished grouped ledger operation could not be undone: " + error);
  db_.Commit();
}

void OperationGroup::Finish() {
  // Set before the commit, so the destructor does nothing more if this throws.
  finished_ = true;
  db_.groupSize_ = 0;
  std::string error;
  if (!db_.connection_.TryExec(OnSavepoint("RELEASE") + " COMMIT;", &error)) {
    db_.Rollback();
    log::Error("A group of ledger writes could not be committed: " + error);
    throw std::runtime_error("The ledger could not save the last group of entries: " + error);
  }
  db_.inTransaction_ = false;
}

void OrvelaDB::EndGroupedOperation() {
  connection_.Exec(OnSavepoint("RELEASE"));
  // With a size of 3, the third finished operation commits and the count restarts at 0.
  if (++groupPending_ >= groupSize_) {
    std::string error;
    if (!connection_.TryExec("COMMIT;", &error)) {
      // Not an sql::Error: the operation's own handler must not take this for its failure alone.
      log::Error("A group of ledger writes could not be committed: " + error);
      throw std::runtime_error("The ledger could not save the last group of entries: " + error);
    }
    connection_.Exec("BEGIN;");
    groupPending_ = 0;
  }
  connection_.Exec(OnSavepoint("SAVEPOINT"));
}

void OrvelaDB::UndoGroupedOperation() {
  std::string error;
  // ROLLBACK TO leaves the savepoint in place, ready for the next operation.
  if (!connection_.TryExec(OnSavepoint("ROLLBACK TO"), &error))
    log::Error("A failed ledger operation could not be undone within its group: " + error);
}

}  // namespace orvela
