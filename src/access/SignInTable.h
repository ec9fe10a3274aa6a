// The sign-in table: which staff account each issued sign-in token belongs to and when it was last
// used. It lives in memory only, so every start of the program begins with nobody signed in. A
// token left idle longer than the staff settings' idle time stops working on the server itself,
// and idle tokens are pruned as new ones are issued. Request threads read and change it at the
// same time, so it keeps its own lock and hands out copies. The clock is a seam for tests.
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace orvela {

class SignInTable {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // The idle time when the staff settings name none, and the longest any token is kept.
  static constexpr std::chrono::minutes kLongestIdle{12 * 60};

  SignInTable();
  // Replaces the time source (tests); an empty function restores the steady clock.
  void SetClock(Clock clock);

  void Add(const std::string& token, const std::string& userId);
  // The user id the token was issued to, when it was used within idleLimit (which then starts
  // again); nullopt for a token never issued, signed out or left idle too long.
  std::optional<std::string> UserIdFor(const std::string& token, std::chrono::minutes idleLimit = kLongestIdle) const;
  void Remove(const std::string& token);
  size_t Size() const;

 private:
  struct Entry {
    std::string userId;
    std::chrono::steady_clock::time_point lastUse;
  };
  mutable std::mutex mutex_;
  Clock clock_;
  // Mutable: a lookup renews the token's last use.
  mutable std::map<std::string, Entry> entries_;
};

}  // namespace orvela
