// ListeningPort: the API server's socket, bound to its port on every IPv4 interface, and the
// threads that accept and read its connections. The program binds it and starts accepting before
// the ledger opens: a browser or test that connects while the program starts has its request read
// meanwhile, held, and answered as soon as the server opens the port to its handlers, instead of
// being refused and trying again later.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
class ContentReader;
}  // namespace httplib

namespace orvela::api {

class ListeningPort {
 public:
  // A request without a body to read (GET, OPTIONS: the library reads what little they carry).
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
  // A request whose body the handler reads itself, within the program's limits.
  using BodyHandler =
      std::function<void(const httplib::Request&, httplib::Response&, const httplib::ContentReader&)>;

  explicit ListeningPort(uint16_t port);
  // Stops, refuses what is still held, and waits for the accepting thread. A port bound but never
  // served is closed again.
  ~ListeningPort();
  ListeningPort(const ListeningPort&) = delete;
  ListeningPort& operator=(const ListeningPort&) = delete;

  // Binds and listens, once; a later call answers as the first did. False when the port is taken.
  [[nodiscard]] bool Listen();
  // Starts the thread that accepts connections, after a successful Listen; a later call does
  // nothing. Requests are held until Open, or refused once Stop comes first.
  void StartAccepting();
  // From now on requests go to the handlers (held ones too); accepting starts if it had not.
  // Once, after a successful Listen.
  void Open(Handler plain, BodyHandler withBody);
  // Stops accepting: the thread finishes once the connections still running have.
  void Stop();
  // Waits until the accepting thread has finished.
  void Wait();
  [[nodiscard]] bool Serving() const;

  uint16_t Port() const { return port_; }

 private:
  enum class Gate { Holding, Open, Closed };
  // Blocks while requests are held; true once the port is open, false once it was stopped first.
  bool WaitUntilOpen();

  uint16_t port_;
  std::unique_ptr<httplib::Server> server_;
  int state_ = 0;  // 0 not yet bound, 1 listening, -1 failed
  int socket_ = -1;
  bool served_ = false;  // the accepting thread was started
  std::mutex gateMutex_;
  std::condition_variable gateChanged_;
  Gate gate_ = Gate::Holding;
  // Set once, before the gate opens; read only after it has.
  Handler plain_;
  BodyHandler withBody_;
  std::atomic<bool> acceptingDone_{false};
  std::thread accepting_;
};

}  // namespace orvela::api
