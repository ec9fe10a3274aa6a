#include "ledger/OperationGroup.h"

#include <stdexcept>

#include "base/Log.h"
#include "ledger/OrvelaDB.h"

namespace orvela {

namespace {
constexpr const char* kSavepoint = "SAVEPOINT grouped_operation;";
}  // namespace

OperationGroup::OperationGroup(OrvelaDB& db, int size) : db_(db) {
  db_.Commit();
  db_.EnsureTransaction();
  db_.connection_.Exec(kSavepoint);
  db_.groupSize_ = size > 0 ? size : 1;
  db_.groupPending_ = 0;
}

OperationGroup::~OperationGroup() {
  if (finished_) return;
  db_.groupSize_ = 0;
  std::string error;
  if (!db_.connection_.TryExec("ROLLBACK TO grouped_operation; RELEASE grouped_operation;", &error))
    log::Error("An unfinished grouped ledger operation could not be undone: " + error);
  db_.Commit();
}

void OperationGroup::Finish() {
  finished_ = true;
  db_.groupSize_ = 0;
  std::string error;
  if (!db_.connection_.TryExec("RELEASE grouped_operation; COMMIT;", &error)) {
    db_.Rollback();
    log::Error("A group of ledger writes could not be committed: " + error);
    throw std::runtime_error("The ledger could not save the last group of entries: " + error);
  }
  db_.inTransaction_ = false;
  db_.Commit();
}

void OrvelaDB::EndGroupedOperation() {
  connection_.Exec("RELEASE grouped_operation;");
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
  connection_.Exec(kSavepoint);
}

void OrvelaDB::UndoGroupedOperation() {
  std::string error;
  if (!connection_.TryExec("ROLLBACK TO grouped_operation;", &error))
    log::Error("A failed ledger operation could not be undone within its group: " + error);
}

}  // namespace orvela
