// A flag that lets only one run of a piece of background work (the background refresh) go at a
// time: TryBegin claims it, End gives it back.
#pragma once
#include <mutex>

namespace orvela::suite {

class BusyFlag {
 public:
  // True when the flag was free and is now claimed by the caller.
  bool TryBegin() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (busy_) return false;
    busy_ = true;
    return true;
  }
  void End() {
    std::lock_guard<std::mutex> hold(mutex_);
    busy_ = false;
  }
  bool Busy() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return busy_;
  }

 private:
  mutable std::mutex mutex_;
  bool busy_ = false;
};

}  // namespace orvela::suite
