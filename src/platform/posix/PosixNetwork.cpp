/*
 * Walks the interface list for the first IPv4 address that starts with one of three prefixes, and
 * returns an empty string when there is none.
 */
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <memory>

#include "platform/Platform.h"

namespace orvela::platform {

namespace {
struct IfAddrsDeleter {
  void operator()(ifaddrs* list) const { freeifaddrs(list); }
};
}  // namespace

std::string FirstLanIPv4() {
  ifaddrs* raw = nullptr;
  if (getifaddrs(&raw) != 0) return {};
  std::unique_ptr<ifaddrs, IfAddrsDeleter> list(raw);
  for (ifaddrs* it = raw; it; it = it->ifa_next) {
    // An interface can be listed without an address, so the pointer is tested before its family.
    if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* addr = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
    if (!inet_ntop(AF_INET, &addr->sin_addr, text, sizeof text)) continue;
    std::string address = text;
    for (const char* prefix : {"192.168.", "10.", "172."})
      if (address.rfind(prefix, 0) == 0) return address;
  }
  return {};
}

}  // namespace orvela::platform
