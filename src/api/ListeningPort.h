// ListeningPort: the API server's socket, bound to its port on every IPv4 interface. The program
// binds it before the ledger opens: a browser or test that connects while the program starts waits
// in the system's queue and is answered as soon as the server runs, instead of being refused and
// trying again later.
#pragma once
#include <cstdint>
#include <memory>

namespace httplib {
class Server;
}

namespace orvela::api {

class ListeningPort {
 public:
  explicit ListeningPort(uint16_t port);
  // A port bound but never served is closed again.
  ~ListeningPort();
  ListeningPort(const ListeningPort&) = delete;
  ListeningPort& operator=(const ListeningPort&) = delete;

  // Binds and listens, once; a later call answers as the first did. False when the port is taken.
  [[nodiscard]] bool Listen();
  // Accepts connections until Stop; each goes to the server's handlers. After a successful Listen.
  void Serve();
  void Stop();
  [[nodiscard]] bool Serving() const;

  uint16_t Port() const { return port_; }
  // Where the API server sets its handlers and limits, before Serve.
  httplib::Server& Server() { return *server_; }

 private:
  uint16_t port_;
  std::unique_ptr<httplib::Server> server_;
  int state_ = 0;  // 0 not yet bound, 1 listening, -1 failed
  bool served_ = false;
  int socket_ = -1;
};

}  // namespace orvela::api
