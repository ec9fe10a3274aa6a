/*
 * Maps sign-in tokens to user ids and ends them by idle time, measured on a replaceable clock.
 * Every method takes the one mutex, and expired entries go when looked up or when the next token
 * is added.
 */
#include "access/SignInTable.h"

#include <algorithm>

namespace orvela {

SignInTable::SignInTable() { SetClock(nullptr); }

void SignInTable::SetClock(Clock clock) {
  std::lock_guard<std::mutex> hold(mutex_);
  clock_ = clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); });
}

void SignInTable::Add(const std::string& token, const std::string& userId) {
  std::lock_guard<std::mutex> hold(mutex_);
  auto now = clock_();
  // Pruning uses the longest idle time because the shorter limit is known only to the lookup.
  std::erase_if(entries_, [&](const auto& entry) { return now - entry.second.lastUse > kLongestIdle; });
  entries_[token] = Entry{userId, now};
}

std::optional<std::string> SignInTable::UserIdFor(const std::string& token, std::chrono::minutes idleLimit) const {
  std::lock_guard<std::mutex> hold(mutex_);
  auto entry = entries_.find(token);
  if (entry == entries_.end()) return std::nullopt;
  auto now = clock_();
  // A 30-minute limit ends a token idle for 31 minutes, while a 24-hour limit is cut to 12 hours.
  if (now - entry->second.lastUse > std::min(idleLimit, kLongestIdle)) {
    entries_.erase(entry);
    return std::nullopt;
  }
  entry->second.lastUse = now;
  return entry->second.userId;
}

void SignInTable::Remove(const std::string& token) {
  std::lock_guard<std::mutex> hold(mutex_);
  entries_.erase(token);
}

// Counts idle tokens not yet pruned too.
size_t SignInTable::Size() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return entries_.size();
}

}  // namespace orvela
