// One HTTP exchange on the wire, below the suite's request rules (HttpRunner): libcurl on Linux,
// WinHTTP on Windows. What arrives is handed to a sink as it comes.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvela::suite {

struct TransferRequest {
  std::string method;  // upper case
  std::string url;
  std::string body;                  // sent unless the method is GET or HEAD
  std::vector<std::string> headers;  // "Name: value" lines
  std::string userAgent;             // "" for the transport's own
  long timeoutSeconds = 16;
  bool failOnError = false;  // a 4xx/5xx reply counts as a failed transfer
  const std::atomic<bool>* abort = nullptr;
};

struct TransferOutcome {
  bool ok = false;    // the exchange completed (whatever the status)
  int status = 0;     // 0 when none was learned
  std::string error;  // the transport's own words when not ok
};

// Takes each piece of the reply body; false ends the transfer as failed.
using TransferSink = std::function<bool(std::string_view piece)>;

// Follows redirects (http and https only, never another scheme).
TransferOutcome Transfer(const TransferRequest& request, const TransferSink& sink);

}  // namespace orvela::suite
