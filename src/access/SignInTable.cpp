#include "access/SignInTable.h"

namespace orvela {

void SignInTable::Add(const std::string& token, const std::string& userId) {
  std::lock_guard<std::mutex> hold(mutex_);
  userIds_[token] = userId;
}

std::optional<std::string> SignInTable::UserIdFor(const std::string& token) const {
  std::lock_guard<std::mutex> hold(mutex_);
  auto entry = userIds_.find(token);
  if (entry == userIds_.end()) return std::nullopt;
  return entry->second;
}

void SignInTable::Remove(const std::string& token) {
  std::lock_guard<std::mutex> hold(mutex_);
  userIds_.erase(token);
}

}  // namespace orvela
