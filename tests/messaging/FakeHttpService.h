// An outside HTTP service played on 127.0.0.1: it records each request as it arrived (raw target,
// header names as sent, body) and answers with the status and body the test chose.
#pragma once
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvela::test {

class FakeHttpService {
 public:
  struct Seen {
    std::string method;
    std::string target;  // path and query exactly as sent, not decoded
    httplib::Headers headers;
    std::string body;
    // The value of a header whose name is spelled exactly so; "" when none is.
    std::string HeaderExact(const std::string& name) const {
      for (const auto& [key, value] : headers)
        if (key == name) return value;
      return {};
    }
  };

  FakeHttpService() {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> hold(mutex_);
      seen_.push_back({req.method, req.target, req.headers, req.body});
      res.status = status_;
      res.set_content(answer_, contentType_);
    };
    server_.Get(".*", handler);
    server_.Post(".*", handler);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~FakeHttpService() {
    server_.stop();
    thread_.join();
  }
  FakeHttpService(const FakeHttpService&) = delete;
  FakeHttpService& operator=(const FakeHttpService&) = delete;

  void Answer(int status, const std::string& body, const std::string& contentType = "application/json") {
    std::lock_guard<std::mutex> hold(mutex_);
    status_ = status;
    answer_ = body;
    contentType_ = contentType;
  }
  std::vector<Seen> Requests() {
    std::lock_guard<std::mutex> hold(mutex_);
    return seen_;
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Seen> seen_;
  int status_ = 200;
  std::string answer_ = "{}";
  std::string contentType_ = "application/json";
};

}  // namespace orvela::test
