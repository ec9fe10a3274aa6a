// The update state the info reply shows and the update check keeps: read by request threads and
// changed by the background work, so it lives behind a lock of its own and is handed out as a copy.
#pragma once
#include <mutex>
#include <string>

#include "base/Version.h"

namespace orvela::suite {

struct UpdateStatus {
  std::string status = "up_to_date";  // up_to_date, checking, downloading, ready_to_restart, offline
  std::string latestVersion = kProgramVersion;
  std::string releaseNotes;
  std::string pendingUpdate;  // path of a prepared update script
  std::string pendingFile;    // the verified download that script installs
};

class UpdateState {
 public:
  UpdateStatus Current() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return status_;
  }
  void Set(UpdateStatus status) {
    std::lock_guard<std::mutex> hold(mutex_);
    status_ = std::move(status);
  }
  // Runs fn(UpdateStatus&) under the lock, for a read and a change that must not be split.
  template <class Fn>
  decltype(auto) Change(Fn&& fn) {
    std::lock_guard<std::mutex> hold(mutex_);
    return fn(status_);
  }

 private:
  mutable std::mutex mutex_;
  UpdateStatus status_;
};

}  // namespace orvela::suite
