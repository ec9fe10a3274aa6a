// Keeps web pages of other sites out of the program's API. A browser page from elsewhere can send
// requests to 127.0.0.1 or the LAN address, and a hostile name can be made to resolve here (DNS
// rebinding); both show in the headers. A request is refused when its Origin header is present and
// is not "http://" + its Host header, or when its Host header names anything but an IP address,
// "localhost", or this machine's host name (with or without ".local"). Requests without an Origin
// header (tools, the program's own calls) and with a plain address or local name pass.
#pragma once
#include <string>

#include "base/Reply.h"

namespace orvela::suite {

// True when the request may go on; otherwise refusal holds a 403 JSON reply.
bool OriginAllowed(const ApiRequest& request, ApiReply& refusal);

// The host part of a Host header value ("name:port", "[v6]:port"), lower-cased, without the port.
std::string HostWithoutPort(const std::string& hostHeader);
// True when host (without port) is an IP literal, "localhost", or this machine's name.
bool IsLocalHostName(const std::string& host);

}  // namespace orvela::suite
