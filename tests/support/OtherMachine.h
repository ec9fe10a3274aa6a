// Requests that reach the test server from "another machine": over one of this machine's own
// network addresses rather than the loopback one, so the server sees a network peer's address.
#pragma once
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <string>

#include "support/TestServer.h"

namespace orvela::test {

// The first IPv4 address of an interface that is up and not the loopback; "" when there is none.
inline std::string NetworkAddress() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  std::string found;
  for (ifaddrs* a = list; a && found.empty(); a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
    if (std::string(text).rfind("127.", 0) != 0) found = text;
  }
  freeifaddrs(list);
  return found;
}

inline HttpResult RequestFrom(const std::string& address, uint16_t port, const std::string& method,
                              const std::string& path, const std::string& body = "") {
  httplib::Client client(address, port);
  client.set_read_timeout(30, 0);
  httplib::Request req;
  req.method = method;
  req.path = path;
  req.body = body;
  if (!body.empty()) req.set_header("Content-Type", "application/json");
  auto res = client.send(req);
  if (!res) return {};
  return HttpResult{res->status, res->body, res->headers};
}

}  // namespace orvela::test
