/*
 * Counts wrong PINs per account in memory and turns a full run of them into a timed lock. A caller
 * asks SecondsLocked before it checks a PIN, then reports the outcome through RecordFailure or
 * RecordSuccess. RecordFailure does not look at whether a lock is running, so that order matters.
 */
#include "access/SignInThrottle.h"

#include <algorithm>

#include "base/Text.h"

namespace orvela {

SignInThrottle::SignInThrottle() { SetClock(nullptr); }

void SignInThrottle::SetClock(Clock clock) {
  std::lock_guard<std::mutex> hold(mutex_);
  clock_ = clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); });
}

std::string SignInThrottle::Key(const std::string& accountId) { return AsciiLower(Trim(accountId)); }

int SignInThrottle::SecondsLocked(const std::string& accountId) {
  std::lock_guard<std::mutex> hold(mutex_);
  auto it = accounts_.find(Key(accountId));
  if (it == accounts_.end()) return 0;
  auto left = it->second.lockedUntil - clock_();
  if (left <= std::chrono::steady_clock::duration::zero()) return 0;
  // Rounding up keeps 0 for "not locked": 200 ms left gives 1.
  auto seconds = std::chrono::ceil<std::chrono::seconds>(left).count();
  return static_cast<int>(seconds);
}

void SignInThrottle::RecordFailure(const std::string& accountId) {
  std::lock_guard<std::mutex> hold(mutex_);
  Account& account = accounts_[Key(accountId)];
  if (++account.failures >= kMaxFailures) {
    account.failures = 0;
    // Doubling stops at the cap before the shift could overflow.
    auto lockout = kLockout;
    // With lockouts at 0, 1 and 2 the lock is 30, 60 and 120 seconds; at 7 the loop reaches 3840
    // and std::min brings it to 3600.
    for (int i = 0; i < account.lockouts && lockout < kLongestLockout; ++i) lockout *= 2;
    account.lockedUntil = clock_() + std::min(lockout, kLongestLockout);
    ++account.lockouts;
  }
}

void SignInThrottle::RecordSuccess(const std::string& accountId) {
  std::lock_guard<std::mutex> hold(mutex_);
  // Erasing the entry also forgets its lockouts, so the next lock is 30 seconds again.
  accounts_.erase(Key(accountId));
}

std::string ThrottledSignInMessage(int seconds) {
  return "Too many incorrect PIN attempts for this account. Please wait " + std::to_string(seconds) +
         (seconds == 1 ? " second" : " seconds") + " and try again.";
}

}  // namespace orvela
