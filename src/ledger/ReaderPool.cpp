/*
 * Lends read-only stores from a mutex-guarded idle list, opening another when the list is empty.
 * Each loan begins a snapshot in Lend and ends it in GiveBack, which the lease's destructor calls,
 * so the pool must outlive its leases. OpenAhead can prepare the first reader, with openingAhead_
 * telling other threads that it is on its way.
 */
#include "ledger/ReaderPool.h"

#include <filesystem>
#include <utility>

#include "base/Log.h"

namespace orvela {

ReaderPool::Lease::Lease(ReaderPool& pool, std::unique_ptr<OrvelaDB> reader)
    : pool_(&pool), reader_(std::move(reader)) {}

ReaderPool::Lease::~Lease() {
  // A moved-from lease holds no reader, so only the last holder gives it back.
  if (reader_) pool_->GiveBack(std::move(reader_));
}

// Made absolute so that readers opened later find the same file even if the working directory
// changes.
ReaderPool::ReaderPool(const std::string& path, size_t keepIdle)
    : path_(std::filesystem::absolute(std::filesystem::path(path)).string()), keepIdle_(keepIdle) {}

ReaderPool::Lease ReaderPool::Take() {
  std::unique_ptr<OrvelaDB> reader;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    openedAhead_.wait(lock, [this] { return !openingAhead_; });
    if (!idle_.empty()) {
      reader = std::move(idle_.back());
      idle_.pop_back();
    }
  }
  return Lend(std::move(reader));
}

std::optional<ReaderPool::Lease> ReaderPool::TakeUnlessOpening() {
  std::unique_ptr<OrvelaDB> reader;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (idle_.empty() && openingAhead_) return std::nullopt;
    if (!idle_.empty()) {
      reader = std::move(idle_.back());
      idle_.pop_back();
    }
  }
  return Lend(std::move(reader));
}

ReaderPool::Lease ReaderPool::Lend(std::unique_ptr<OrvelaDB> reader) {
  // Runs outside the mutex, so a slow open does not hold up other threads.
  if (!reader) reader = std::make_unique<OrvelaDB>(path_, OrvelaDB::ReaderTag{});
  reader->BeginSnapshot();
  return Lease(*this, std::move(reader));
}

void ReaderPool::OpenAhead(const std::function<void()>& meanwhile) {
  bool opening = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // One thread at most opens ahead; other calls just run meanwhile and return.
    opening = !openingAhead_ && idle_.empty();
    if (opening) openingAhead_ = true;
  }
  if (meanwhile) meanwhile();
  if (!opening) return;
  std::unique_ptr<OrvelaDB> reader;
  try {
    reader = std::make_unique<OrvelaDB>(path_, OrvelaDB::ReaderTag{});
  } catch (const std::exception& e) {
    // Whatever went wrong, the first read must not wait for a reader that never comes.
    log::Warning(std::string("No reader could be opened ahead of the first read: ") + e.what());
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (reader) idle_.push_back(std::move(reader));
    // Cleared after a failure too, or Take would wait forever.
    openingAhead_ = false;
  }
  openedAhead_.notify_all();
}

void ReaderPool::GiveBack(std::unique_ptr<OrvelaDB> reader) {
  // Ended before the reader goes idle, so the next lease sees newer commits.
  reader->EndSnapshot();
  std::lock_guard<std::mutex> lock(mutex_);
  // Beyond keepIdle_ the reader is closed as the parameter is destroyed.
  if (idle_.size() < keepIdle_) idle_.push_back(std::move(reader));
}

}  // namespace orvela
