#include "api/ListeningPort.h"

#include <httplib.h>
#ifndef _WIN32
#include <sys/socket.h>
#endif

#include "api/RequestLimits.h"
#include "platform/Platform.h"

namespace orvela::api {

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
}

ListeningPort::~ListeningPort() {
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

void ListeningPort::Serve() {
  served_ = true;
  server_->listen_after_bind();
}

void ListeningPort::Stop() { server_->stop(); }

bool ListeningPort::Serving() const { return server_->is_running(); }

}  // namespace orvela::api
