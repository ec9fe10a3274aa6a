// Slows down PIN guessing: after a run of wrong PINs for one staff account, that account's PIN is
// not checked again for a while. A 4-digit PIN has only 10 000 values, so without this pause the
// whole range could be tried over the network in seconds. Sign-ins run on several request threads
// at once, so the counts keep their own lock. The clock is a seam so tests can move time forward
// instead of waiting.
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace orvela {

class SignInThrottle {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr int kMaxFailures = 5;
  // The first lock lasts kLockout; each further run of failures doubles it, up to kLongestLockout.
  static constexpr std::chrono::seconds kLockout{30};
  static constexpr std::chrono::seconds kLongestLockout{3600};

  SignInThrottle();

  // Replaces the time source (tests); an empty function restores the steady clock.
  void SetClock(Clock clock);

  // Whole seconds (rounded up) until the account's PIN may be tried again; 0 when it may now.
  int SecondsLocked(const std::string& accountId);
  // A wrong PIN for the account; the last of a run of kMaxFailures locks it, longer each time.
  void RecordFailure(const std::string& accountId);
  // A correct PIN: the account's run of failures starts over.
  void RecordSuccess(const std::string& accountId);

 private:
  struct Account {
    int failures = 0;
    int lockouts = 0;
    std::chrono::steady_clock::time_point lockedUntil{};
  };
  static std::string Key(const std::string& accountId);

  std::mutex mutex_;
  Clock clock_;
  std::map<std::string, Account> accounts_;
};

// The refusal text for a locked account.
std::string ThrottledSignInMessage(int seconds);

}  // namespace orvela
