// The suite's only ways out: outbound HTTP (in-process: libcurl, or WinHTTP on Windows) and starting local programs with
// an argument vector (never a shell). Results follow one rule: a 4xx/5xx reply is ok with its status;
// only a transport failure is not ok.
#pragma once
#include <atomic>
#include <string>
#include <vector>

namespace orvela::suite {

extern const char* const kOsTag;        // "linux64"

struct HttpResult {
  bool ok = false;
  std::string body;  // trimmed
  int status = 0;    // 0 when none was learned
};

HttpResult HttpRequest(const std::string& method, const std::string& url, const std::string& body,
                       const std::string& contentType, const std::string& accept,
                       const std::vector<std::string>& headers = {}, const std::atomic<bool>* abort = nullptr);
// A flag that, once set, ends the transfers that watch it at once (they fail as a transport
// failure); null watches nothing. Background work hands its stop flag in so quitting never waits
// for a slow service.
using AbortFlag = const std::atomic<bool>*;

// JSON in and out; ok only when the request was ok and the body is not empty.
HttpResult HttpJson(const std::string& method, const std::string& url, const std::string& body,
                    AbortFlag abort = nullptr);
bool DownloadFile(const std::string& url, const std::string& destPath, AbortFlag abort = nullptr);
// A 2xx reply whose body is not a JSON object with "ok" false: what counts as a delivery to the
// maker's service. A proxy's error page or a refusal is not one.
bool IsDelivered(const HttpResult& result);

struct ProcessResult {
  bool ok = false;     // exit code 0
  std::string output;  // stdout and stderr joined, trimmed
};
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs);

}  // namespace orvela::suite
