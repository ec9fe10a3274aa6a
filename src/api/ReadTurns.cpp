#include "api/ReadTurns.h"

#include <algorithm>
#include <thread>

namespace orvela::api {

ReadTurns::ReadTurns(unsigned turns) : turns_(std::max(1u, turns)) {}

unsigned ReadTurns::AllButOneCore() {
  unsigned cores = std::thread::hardware_concurrency();
  return cores > 1 ? cores - 1 : 1;
}

ReadTurns::Turn ReadTurns::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Ticket t may start once all but turns_ - 1 of the tickets before it have finished.
  uint64_t ticket = issued_++;
  released_.wait(lock, [&] { return ticket < finished_ + turns_; });
  return Turn(*this);
}

uint64_t ReadTurns::Waiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  uint64_t admitted = std::min(issued_, finished_ + turns_);
  return issued_ - admitted;
}

void ReadTurns::Release() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++finished_;
  }
  released_.notify_all();
}

}  // namespace orvela::api
