// A long run of small write operations, the statement import's lines, written as one transaction
// committed every few hundred operations. While the group is open each operation's commit ends
// a savepoint, so an operation that fails still rolls back alone and the ones before it stay; the
// group's transaction reaches the file every `size` operations and when the group closes. A crash
// loses at most the operations since the last group commit, which a second import writes again.
// Reads inside the group see its own writes (they run on the writing connection and do not commit).
#pragma once

namespace orvela {

class OrvelaDB;

class OperationGroup {
 public:
  OperationGroup(OrvelaDB& db, int size);
  // Without Finish (an exception part-way): the unfinished operation is undone, the finished ones
  // are committed.
  ~OperationGroup();
  OperationGroup(const OperationGroup&) = delete;
  OperationGroup& operator=(const OperationGroup&) = delete;

  // Commits what the group wrote; throws std::runtime_error when it could not be saved, so a
  // lost group is never reported as imported.
  void Finish();

 private:
  OrvelaDB& db_;
  bool finished_ = false;
};

}  // namespace orvela
