// The maker's cloud relay played on 127.0.0.1: one room with a code and a password, a queue of
// actions the mobile companion left there, and every push kept for the test to read. A push
// with "consume_queue" true takes the queue as it is when the push arrives and clears it when the
// reply leaves - not atomically, as a real relay may behave under load - and the test may hold
// that reply back (HoldNextTake) to let a second sync overlap the first.
#pragma once
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/FakeServer.h"

namespace orvela::test {

class FakeRelay {
 public:
  FakeRelay(std::string roomCode, std::string passkey) : roomCode_(std::move(roomCode)), passkey_(std::move(passkey)) {
    server_.Http().Post("/api/suite/orvela-vinto/cloud-sync/push",
                        [this](const httplib::Request& req, httplib::Response& res) { Push(req, res); });
    server_.Start();
  }
  ~FakeRelay() {
    Release();
    server_.Stop();
  }

  std::string Base() const { return server_.Base(); }
  void Queue(nlohmann::json action) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(action));
  }
  size_t Queued() {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
  }
  // Every push document received, in order.
  std::vector<nlohmann::json> Pushes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pushes_;
  }
  // Pushes that asked for the queue.
  int Takes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return takes_;
  }
  // The next push that takes the queue waits until Release() before it answers.
  void HoldNextTake() {
    std::lock_guard<std::mutex> lock(mutex_);
    holdNext_ = true;
  }
  // True once a held push has arrived and is waiting.
  bool Holding() {
    std::lock_guard<std::mutex> lock(mutex_);
    return holding_;
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    holdNext_ = false;
    released_ = true;
    changed_.notify_all();
  }

 private:
  void Push(const httplib::Request& req, httplib::Response& res) {
    nlohmann::json doc = nlohmann::json::parse(req.body, nullptr, false);
    std::unique_lock<std::mutex> lock(mutex_);
    pushes_.push_back(doc);
    if (!doc.is_object() || doc.value("room_code", "") != roomCode_ || doc.value("passkey", "") != passkey_) {
      res.status = 403;
      res.set_content(R"({"ok":false,"error":"Wrong team sync code or password."})", "application/json");
      return;
    }
    nlohmann::json reply = {{"ok", true}};
    if (doc.value("consume_queue", false)) reply["queued_actions"] = Take(lock);
    res.set_content(reply.dump(), "application/json");
  }

  nlohmann::json Take(std::unique_lock<std::mutex>& lock) {
    ++takes_;
    nlohmann::json taken = queue_;
    if (holdNext_) {
      holdNext_ = false;
      holding_ = true;
      changed_.wait(lock, [this] { return released_; });
      holding_ = false;
    }
    // Clears what it handed out; anything queued meanwhile stays.
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(std::min(taken.size(), queue_.size())));
    return taken;
  }

  std::string roomCode_, passkey_;
  FakeServer server_;
  std::mutex mutex_;
  std::condition_variable changed_;
  nlohmann::json queue_ = nlohmann::json::array();
  std::vector<nlohmann::json> pushes_;
  int takes_ = 0;
  bool holdNext_ = false, holding_ = false, released_ = false;
};

}  // namespace orvela::test
