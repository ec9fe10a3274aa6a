// The result of the last hardware scan, kept as JSON text for the info reply. A scan replaces it
// while request threads read it, so it keeps its own lock and hands out copies.
#pragma once
#include <mutex>
#include <string>

namespace orvela::messaging {

class HardwareCache {
 public:
  // {"printers":[],"modems":[]} until the first scan.
  std::string Text() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return text_;
  }
  void Store(std::string text) {
    std::lock_guard<std::mutex> hold(mutex_);
    text_ = std::move(text);
  }

 private:
  mutable std::mutex mutex_;
  std::string text_ = R"({"printers":[],"modems":[]})";
};

}  // namespace orvela::messaging
