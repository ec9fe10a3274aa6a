// A small HTTP server on 127.0.0.1 started inside a test to play an outside service (the maker's
// service, the backup vault, an SMS gateway, a messaging or payment provider). It binds a free
// port when constructed and throws at once if it cannot, so a test never talks to nothing.
// Register route handlers on Http() before Start(); whatever no handler takes gets the reply set
// with Answer() (200 "{}" by default). Every request is kept, as it arrived, for the test to inspect.
#pragma once
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace orvela::test {

struct SeenRequest {
  std::string method;
  std::string path;    // decoded path, without the query
  std::string target;  // path and query exactly as sent, not decoded
  std::string body;
  httplib::Headers headers;
  bool HasHeader(const std::string& name) const { return headers.find(name) != headers.end(); }
  std::string Header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
  // The value of a header whose name is spelled exactly so (case included); "" when none is.
  std::string HeaderExact(const std::string& name) const {
    for (const auto& [key, value] : headers)
      if (key == name) return value;
    return {};
  }
};

class FakeServer {
 public:
  FakeServer() {
    // Each reply closes its connection: a client that pools connections (WinHTTP does) would
    // otherwise hold Stop() for the server's five-second keep-alive.
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the fake server could not bind a port on 127.0.0.1");
    // Recorded once the body is read and before the reply leaves, so the client never sees a
    // reply whose request is not in Seen() yet.
    server_.set_post_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      std::lock_guard<std::mutex> lock(mutex_);
      seen_.push_back({req.method, req.path, req.target, req.body, req.headers});
    });
  }
  ~FakeServer() { Stop(); }
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  httplib::Server& Http() { return server_; }

  // Starts serving; the catch-all goes last so the test's own handlers match first.
  void Start() {
    auto answer = [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      res.status = status_;
      res.set_content(answer_, contentType_);
    };
    server_.Get(".*", answer);
    server_.Post(".*", answer);
    server_.Put(".*", answer);
    server_.Delete(".*", answer);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_.is_running()) {
      if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the fake server did not start");
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  void Stop() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  // The reply to requests no registered handler takes.
  void Answer(int status, const std::string& body, const std::string& contentType = "application/json") {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
    answer_ = body;
    contentType_ = contentType;
  }

  int Port() const { return port_; }
  // "http://127.0.0.1:port" (no trailing slash).
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<SeenRequest> Seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<SeenRequest> seen_;
  int status_ = 200;
  std::string answer_ = "{}";
  std::string contentType_ = "application/json";
};

}  // namespace orvela::test
