// ReaderPool: reader stores (read-only connections of their own) on the ledger file, lent one at a
// time with a read transaction open. Under write-ahead logging a reader sees the last commit
// before its first query and goes on seeing it, whatever the writer does meanwhile: a dashboard
// read is one consistent picture and never holds up a receipt. Safe to use from any thread.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ledger/OrvelaDB.h"

namespace orvela {

class ReaderPool {
 public:
  // One reader store with its read transaction open; the transaction ends and the store goes
  // back to the pool when the lease does.
  class Lease {
   public:
    Lease(ReaderPool& pool, std::unique_ptr<OrvelaDB> reader);
    ~Lease();
    Lease(Lease&& other) noexcept = default;
    Lease& operator=(Lease&&) = delete;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    OrvelaDB& Store() const { return *reader_; }

   private:
    ReaderPool* pool_;
    std::unique_ptr<OrvelaDB> reader_;
  };

  // Readers on the ledger file at path, which a writer store must already have opened. At most
  // keepIdle readers are kept open between leases; more are opened while many read at once.
  explicit ReaderPool(const std::string& path, size_t keepIdle = 4);
  ReaderPool(const ReaderPool&) = delete;
  ReaderPool& operator=(const ReaderPool&) = delete;

  // A reader with its read transaction open; throws sql::Error when none can be opened. Waits for
  // a reader being opened ahead rather than open a second beside it.
  Lease Take();
  // The same, except while the reader opened ahead is still being opened: then nothing, for a
  // caller with another way to read meanwhile.
  std::optional<Lease> TakeUnlessOpening();

  // Opens one reader for the first lease to find, so the first read after start-up does not wait
  // for the reader to read the ledger's layout. A failure is logged; Take opens its own then.
  // meanwhile runs once the reader counts as on its way, before it is opened: reads that begin
  // then wait for it (Take) or go elsewhere (TakeUnlessOpening) instead of opening their own.
  void OpenAhead(const std::function<void()>& meanwhile = {});

 private:
  // Lends reader, or a reader opened now when there is none.
  Lease Lend(std::unique_ptr<OrvelaDB> reader);
  void GiveBack(std::unique_ptr<OrvelaDB> reader);

  std::string path_;
  size_t keepIdle_;
  std::mutex mutex_;
  std::condition_variable openedAhead_;
  bool openingAhead_ = false;
  std::vector<std::unique_ptr<OrvelaDB>> idle_;
};

}  // namespace orvela
