#include "api/ListeningPort.h"

#include <httplib.h>
#ifndef _WIN32
#include <sys/socket.h>
#endif

#include "api/RequestLimits.h"
#include "api/WireReply.h"
#include "platform/Platform.h"

namespace orvela::api {

namespace {
// One thread per accepted connection; shutdown waits for the ones still running.
class ThreadPerConnection : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++running_;
    }
    std::thread([this, fn = std::move(fn)] {
      fn();
      std::lock_guard<std::mutex> lock(mutex_);
      if (--running_ == 0) idle_.notify_all();
    }).detach();
  }
  void shutdown() override {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return running_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable idle_;
  int running_ = 0;
};

void ReplyNotStarted(httplib::Response& res) {
  ReplyRefusal(res, 503, "The program closed before it could answer. Please start it again.");
}
}  // namespace

ListeningPort::ListeningPort(uint16_t port) : port_(port), server_(std::make_unique<httplib::Server>()) {
  // Address reuse only: the library's default also sets SO_REUSEPORT, which would let a second
  // copy of the program share the port with the first instead of failing to listen.
  server_->set_socket_options([this](socket_t sock) {
    int yes = 1;
#ifdef _WIN32
    // On Windows address reuse would let another program take the port from under us; exclusive
    // use makes a second copy fail to listen, as above.
    setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
#else
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
    // Windows socket handles carry 32 significant bits, so they keep in an int too.
    socket_ = static_cast<int>(sock);
  });
  // Everything the accepting thread reads is set here, before it can start.
  server_->new_task_queue = [] { return new ThreadPerConnection; };
  server_->set_payload_max_length(kMaxRequestBytes);
  server_->set_read_timeout(kSilenceLimit);
  server_->set_keep_alive_max_count(1);  // every reply says "Connection: close" anyway
  auto plain = [this](const httplib::Request& req, httplib::Response& res) {
    if (!WaitUntilOpen()) return ReplyNotStarted(res);
    plain_(req, res);
  };
  auto withBody = [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
    if (!WaitUntilOpen()) return ReplyNotStarted(res);
    withBody_(req, res, reader);
  };
  server_->Get(".*", plain);
  server_->Options(".*", plain);
  server_->Post(".*", withBody);
  server_->Put(".*", withBody);
  server_->Patch(".*", withBody);
  server_->Delete(".*", withBody);
  server_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    ReplyRefusal(res, 500, "The request could not be completed.");
  });
}

ListeningPort::~ListeningPort() {
  Stop();
  Wait();
  // Serving closes the socket when it stops; a socket never served is closed here.
  if (state_ == 1 && !served_ && socket_ >= 0) platform::CloseSocket(socket_);
}

bool ListeningPort::Listen() {
  if (state_ != 0) return state_ == 1;
  if (!server_->bind_to_port("0.0.0.0", port_)) {
    state_ = -1;
    return false;
  }
  // The library listens with a queue of 5, so a burst of clients (phones reloading after the
  // Wi-Fi returns) would wait on the kernel's retry timer; listening again only lengthens it.
  if (socket_ >= 0) listen(socket_, kListenQueue);
  state_ = 1;
  return true;
}

void ListeningPort::StartAccepting() {
  if (state_ != 1 || served_) return;
  served_ = true;
  accepting_ = std::thread([this] {
    server_->listen_after_bind();
    acceptingDone_ = true;
  });
}

void ListeningPort::Open(Handler plain, BodyHandler withBody) {
  {
    std::lock_guard<std::mutex> lock(gateMutex_);
    if (gate_ != Gate::Holding) return;
    plain_ = std::move(plain);
    withBody_ = std::move(withBody);
    gate_ = Gate::Open;
  }
  gateChanged_.notify_all();
  StartAccepting();
}

bool ListeningPort::WaitUntilOpen() {
  std::unique_lock<std::mutex> lock(gateMutex_);
  gateChanged_.wait(lock, [this] { return gate_ != Gate::Holding; });
  return gate_ == Gate::Open;
}

void ListeningPort::Stop() {
  {
    std::lock_guard<std::mutex> lock(gateMutex_);
    if (gate_ == Gate::Holding) gate_ = Gate::Closed;
  }
  gateChanged_.notify_all();
  // The library's stop does nothing until its loop has marked itself running: a stop that came
  // between the thread's start and that moment would leave it accepting for ever.
  if (accepting_.joinable())
    while (!acceptingDone_ && !server_->is_running()) std::this_thread::yield();
  server_->stop();
}

void ListeningPort::Wait() {
  if (accepting_.joinable() && accepting_.get_id() != std::this_thread::get_id()) accepting_.join();
}

bool ListeningPort::Serving() const { return server_->is_running(); }

}  // namespace orvela::api
