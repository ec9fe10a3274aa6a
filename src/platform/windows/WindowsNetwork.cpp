/*
 * Finds an IPv4 address of this machine on the local network by walking the system's adapter list
 * and testing each address's text against a few prefixes.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <vector>

#include "platform/Platform.h"

namespace orvela::platform {

namespace {

// The adapters' list, asked again with the size the system names while it grows.
std::vector<unsigned char> AdapterList() {
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buffer;
  for (int attempt = 0; attempt < 4; ++attempt) {
    buffer.resize(size);
    ULONG result = GetAdaptersAddresses(AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                                        nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    // Returning by value keeps the same heap block, so the list's internal pointers stay valid;
    // copying the bytes elsewhere would leave them aimed at the old block.
    if (result == NO_ERROR) return buffer;
    if (result != ERROR_BUFFER_OVERFLOW) break;
  }
  return {};
}

}  // namespace

std::string FirstLanIPv4() {
  std::vector<unsigned char> buffer = AdapterList();
  if (buffer.empty()) return {};
  for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter; adapter = adapter->Next) {
    for (auto* unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next) {
      const sockaddr* address = unicast->Address.lpSockaddr;
      if (!address || address->sa_family != AF_INET) continue;
      char text[INET_ADDRSTRLEN] = {};
      const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
      if (!inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text)) continue;
      std::string found = text;
      for (const char* prefix : {"192.168.", "10.", "172."})
        if (found.rfind(prefix, 0) == 0) return found;
    }
  }
  return {};
}

}  // namespace orvela::platform
