// The result of a pure function for the last input it was given, shared by every thread. Work that
// depends only on the church's settings or the day is then done once for a run of receipts that
// share them, and again as soon as they change. (Shared under a lock rather than kept per thread:
// the Windows runtime mishandles destroying thread-local strings as a thread ends.)
#pragma once
#include <mutex>
#include <optional>
#include <utility>

namespace orvela {

template <class Input, class Result>
class LastResult {
 public:
  template <class Make>
  Result Get(const Input& input, const Make& make) {
    std::lock_guard<std::mutex> hold(mutex_);
    // make runs before the old pair goes, so a throw leaves it in place.
    if (!last_ || last_->first != input) last_.emplace(input, make(input));
    return last_->second;
  }

 private:
  std::mutex mutex_;
  std::optional<std::pair<Input, Result>> last_;
};

}  // namespace orvela
