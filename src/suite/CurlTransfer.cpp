#include <curl/curl.h>

#include <memory>

#include "suite/HttpTransfer.h"

namespace orvela::suite {

namespace {

constexpr long kMaxRedirects = 50;

// libcurl's global set-up is not thread-safe; do it once before the first handle.
void EnsureCurlReady() {
  static const bool ready = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)ready;
}

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// A curl header list freed with its owner.
class HeaderList {
 public:
  HeaderList() = default;
  ~HeaderList() { curl_slist_free_all(list_); }
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;
  bool Add(const std::string& line) {
    curl_slist* next = curl_slist_append(list_, line.c_str());
    if (!next) return false;
    list_ = next;
    return true;
  }
  curl_slist* Get() const { return list_; }

 private:
  curl_slist* list_ = nullptr;
};

size_t ToSink(char* data, size_t size, size_t count, void* sink) {
  const size_t length = size * count;
  return (*static_cast<const TransferSink*>(sink))(std::string_view(data, length)) ? length : 0;
}

// Progress callback: a non-zero answer makes libcurl end the transfer.
int CheckAbort(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

void WatchAbort(CURL* h, const std::atomic<bool>* abort) {
  if (!abort) return;
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, CheckAbort);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(abort));
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
}

CurlHandle NewHandle(long timeoutSeconds, char* errorBuffer) {
  EnsureCurlReady();
  CurlHandle handle(curl_easy_init());
  if (!handle) return handle;
  CURL* h = handle.get();
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, timeoutSeconds);
  // Only web addresses: a caller's URL (or a redirect) must never reach local files or other schemes.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
  return handle;
}

// The text the command-line tool prints for a failed transfer.
std::string TransportError(CURLcode code, const char* errorBuffer) {
  std::string detail = errorBuffer && *errorBuffer ? errorBuffer : curl_easy_strerror(code);
  return "curl: (" + std::to_string(static_cast<int>(code)) + ") " + detail;
}

void SetMethod(CURL* h, const TransferRequest& request, HeaderList& lines) {
  if (request.method == "GET") {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);  // a GET never carries a body
  } else if (request.method == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    // An empty body goes without the Content-Type header libcurl would add for a form.
    if (request.body.empty()) lines.Add("Content-Type:");
  }
}

}  // namespace

TransferOutcome Transfer(const TransferRequest& request, const TransferSink& sink) {
  TransferOutcome outcome;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  CurlHandle handle = NewHandle(request.timeoutSeconds, errorBuffer);
  if (!handle) {
    outcome.error = "libcurl could not start a transfer";
    return outcome;
  }
  CURL* h = handle.get();
  HeaderList lines;
  for (const std::string& line : request.headers) lines.Add(line);
  // Never wait for a "100 Continue" the server may not send.
  lines.Add("Expect:");
  SetMethod(h, request, lines);
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, lines.Get());
  const std::string agent =
      request.userAgent.empty() ? std::string("curl/") + curl_version_info(CURLVERSION_NOW)->version : request.userAgent;
  curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str());
  if (request.failOnError) curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, ToSink);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, const_cast<TransferSink*>(&sink));
  WatchAbort(h, request.abort);

  CURLcode code = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  outcome.status = static_cast<int>(status);
  outcome.ok = code == CURLE_OK;
  if (!outcome.ok) outcome.error = TransportError(code, errorBuffer);
  return outcome;
}

}  // namespace orvela::suite
