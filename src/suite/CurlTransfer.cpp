#include <curl/curl.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Platform.h"
#include "suite/HttpTransfer.h"

namespace orvela::suite {

namespace {

constexpr long kMaxRedirects = 50;
constexpr const char* kCurlLibrary = "libcurl.so.4";

// How long libcurl stays loaded after the last transfer: the transfers of one refresh or one run
// of sends follow each other closely and share one load (a load costs a few milliseconds).
constexpr std::chrono::milliseconds kCurlLinger{500};

// The libcurl functions used here, loaded with the library for a run of transfers: a program that
// is not reaching the network does not map libcurl or the TLS, Kerberos, LDAP and SSH libraries it
// brings (some 4 MiB).
struct CurlApi {
  std::unique_ptr<platform::SharedLibrary> library;
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_global_cleanup) globalCleanup = nullptr;
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&curl_easy_setopt) setOption = nullptr;
  decltype(&curl_easy_perform) perform = nullptr;
  decltype(&curl_easy_getinfo) getInfo = nullptr;
  decltype(&curl_easy_strerror) errorText = nullptr;
  decltype(&curl_slist_append) listAppend = nullptr;
  decltype(&curl_slist_free_all) listFree = nullptr;
  decltype(&curl_version_info) versionInfo = nullptr;
};

std::unique_ptr<CurlApi> LoadCurl() {
  auto api = std::make_unique<CurlApi>();
  api->library = platform::SharedLibrary::LoadReleasable(kCurlLibrary);
  if (!api->library) return nullptr;
  const platform::SharedLibrary& curl = *api->library;
  bool complete = curl.Find("curl_global_init", api->globalInit) &&
                  curl.Find("curl_global_cleanup", api->globalCleanup) && curl.Find("curl_easy_init", api->easyInit) &&
                  curl.Find("curl_easy_cleanup", api->easyCleanup) && curl.Find("curl_easy_setopt", api->setOption) &&
                  curl.Find("curl_easy_perform", api->perform) && curl.Find("curl_easy_getinfo", api->getInfo) &&
                  curl.Find("curl_easy_strerror", api->errorText) && curl.Find("curl_slist_append", api->listAppend) &&
                  curl.Find("curl_slist_free_all", api->listFree) && curl.Find("curl_version_info", api->versionInfo);
  // libcurl's global set-up is not thread-safe: it runs here, once, before the first handle.
  if (!complete || api->globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
  return api;
}

// Loads libcurl for the transfers that need it and lets it go once none has run for kCurlLinger.
// libcurl starts no thread that outlives its handle (a pending name lookup is waited for when the
// handle is cleaned up), so once every transfer has ended none of its code can still run.
class CurlLoader {
 public:
  CurlLoader() = default;
  CurlLoader(const CurlLoader&) = delete;
  CurlLoader& operator=(const CurlLoader&) = delete;
  // Stops the releasing thread and leaves libcurl loaded: the process is ending, and a transfer on
  // another thread may still be in it.
  ~CurlLoader() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      ending_ = true;
    }
    changed_.notify_all();
    if (releaser_.joinable()) releaser_.join();
  }

  // The functions for one transfer, loaded until the matching Release; null when libcurl is
  // missing, lacks a function used here or could not set itself up (Release is then not called).
  const CurlApi* Acquire() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!api_) {
      api_ = LoadCurl();
      if (!api_) return nullptr;
      // The previous releasing thread let the library go under this lock and has ended since.
      if (releaser_.joinable()) releaser_.join();
      releaser_ = std::thread([this] { ReleaseWhenIdle(); });
    }
    ++active_;
    return api_.get();
  }

  void Release() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      --active_;
      lastEnd_ = std::chrono::steady_clock::now();
    }
    changed_.notify_all();
  }

 private:
  void ReleaseWhenIdle() {
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
      if (ending_) return;
      if (active_ > 0) {
        changed_.wait(hold);
        continue;
      }
      auto due = lastEnd_ + kCurlLinger;
      if (std::chrono::steady_clock::now() >= due) break;
      changed_.wait_until(hold, due);
    }
    api_->globalCleanup();
    api_.reset();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::unique_ptr<CurlApi> api_;
  int active_ = 0;
  std::chrono::steady_clock::time_point lastEnd_;
  bool ending_ = false;
  std::thread releaser_;
};

CurlLoader& Loader() {
  static CurlLoader loader;
  return loader;
}

// Holds libcurl loaded for one transfer.
class CurlLease {
 public:
  CurlLease() : api_(Loader().Acquire()) {}
  ~CurlLease() {
    if (api_) Loader().Release();
  }
  CurlLease(const CurlLease&) = delete;
  CurlLease& operator=(const CurlLease&) = delete;
  const CurlApi* Api() const { return api_; }

 private:
  const CurlApi* api_;
};

struct CurlDeleter {
  const CurlApi* curl;
  void operator()(CURL* handle) const { curl->easyCleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// A curl header list freed with its owner.
class HeaderList {
 public:
  explicit HeaderList(const CurlApi& curl) : curl_(curl) {}
  ~HeaderList() { curl_.listFree(list_); }
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;
  bool Add(const std::string& line) {
    curl_slist* next = curl_.listAppend(list_, line.c_str());
    if (!next) return false;
    list_ = next;
    return true;
  }
  curl_slist* Get() const { return list_; }

 private:
  const CurlApi& curl_;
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

void WatchAbort(const CurlApi& curl, CURL* h, const std::atomic<bool>* abort) {
  if (!abort) return;
  curl.setOption(h, CURLOPT_XFERINFOFUNCTION, CheckAbort);
  curl.setOption(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(abort));
  curl.setOption(h, CURLOPT_NOPROGRESS, 0L);
}

CurlHandle NewHandle(const CurlApi& curl, long timeoutSeconds, char* errorBuffer) {
  CurlHandle handle(curl.easyInit(), CurlDeleter{&curl});
  if (!handle) return handle;
  CURL* h = handle.get();
  curl.setOption(h, CURLOPT_NOSIGNAL, 1L);
  curl.setOption(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl.setOption(h, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl.setOption(h, CURLOPT_TIMEOUT, timeoutSeconds);
  // Only web addresses: a caller's URL (or a redirect) must never reach local files or other schemes.
  curl.setOption(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl.setOption(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl.setOption(h, CURLOPT_ERRORBUFFER, errorBuffer);
  return handle;
}

// The text the command-line tool prints for a failed transfer.
std::string TransportError(const CurlApi& curl, CURLcode code, const char* errorBuffer) {
  std::string detail = errorBuffer && *errorBuffer ? errorBuffer : curl.errorText(code);
  return "curl: (" + std::to_string(static_cast<int>(code)) + ") " + detail;
}

void SetMethod(const CurlApi& curl, CURL* h, const TransferRequest& request, HeaderList& lines) {
  if (request.method == "GET") {
    curl.setOption(h, CURLOPT_HTTPGET, 1L);  // a GET never carries a body
  } else if (request.method == "HEAD") {
    curl.setOption(h, CURLOPT_NOBODY, 1L);
  } else {
    curl.setOption(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    curl.setOption(h, CURLOPT_POSTFIELDS, request.body.data());
    curl.setOption(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    // An empty body goes without the Content-Type header libcurl would add for a form.
    if (request.body.empty()) lines.Add("Content-Type:");
  }
}

}  // namespace

TransferOutcome Transfer(const TransferRequest& request, const TransferSink& sink) {
  TransferOutcome outcome;
  CurlLease lease;  // outlives the handle and header list below, which libcurl frees
  const CurlApi* api = lease.Api();
  if (!api) {
    outcome.error = std::string("The web transfer library (") + kCurlLibrary + ") could not be loaded.";
    return outcome;
  }
  const CurlApi& curl = *api;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  CurlHandle handle = NewHandle(curl, request.timeoutSeconds, errorBuffer);
  if (!handle) {
    outcome.error = "libcurl could not start a transfer";
    return outcome;
  }
  CURL* h = handle.get();
  HeaderList lines(curl);
  for (const std::string& line : request.headers) lines.Add(line);
  // Never wait for a "100 Continue" the server may not send.
  lines.Add("Expect:");
  SetMethod(curl, h, request, lines);
  curl.setOption(h, CURLOPT_URL, request.url.c_str());
  curl.setOption(h, CURLOPT_HTTPHEADER, lines.Get());
  const std::string agent =
      request.userAgent.empty() ? std::string("curl/") + curl.versionInfo(CURLVERSION_NOW)->version : request.userAgent;
  curl.setOption(h, CURLOPT_USERAGENT, agent.c_str());
  if (request.failOnError) curl.setOption(h, CURLOPT_FAILONERROR, 1L);
  curl.setOption(h, CURLOPT_WRITEFUNCTION, ToSink);
  curl.setOption(h, CURLOPT_WRITEDATA, const_cast<TransferSink*>(&sink));
  WatchAbort(curl, h, request.abort);

  CURLcode code = curl.perform(h);
  long status = 0;
  curl.getInfo(h, CURLINFO_RESPONSE_CODE, &status);
  outcome.status = static_cast<int>(status);
  outcome.ok = code == CURLE_OK;
  if (!outcome.ok) outcome.error = TransportError(curl, code, errorBuffer);
  return outcome;
}

}  // namespace orvela::suite
