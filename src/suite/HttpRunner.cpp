#include "suite/HttpRunner.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "base/Log.h"
#include "base/Text.h"
#include "base/Version.h"
#include "platform/Process.h"

namespace orvela::suite {

const char* const kOsTag = "linux64";

namespace {

constexpr long kRequestTimeoutSeconds = 16;
constexpr long kDownloadTimeoutSeconds = 120;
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

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

size_t AppendToString(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

size_t AppendToFile(char* data, size_t size, size_t count, void* target) {
  return std::fwrite(data, size, count, static_cast<FILE*>(target)) * size;
}

// Progress callback: a non-zero answer makes libcurl end the transfer.
int CheckAbort(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

void WatchAbort(CURL* h, AbortFlag abort) {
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

std::string UserAgentLine() {
  std::string line = "User-Agent: ZendriSuite/";
  line.append(kProgramVersion).append(" (").append(kOsTag).append(")");
  return line;
}

// The text the command-line tool prints for a failed transfer.
std::string TransportError(CURLcode code, const char* errorBuffer) {
  std::string detail = errorBuffer && *errorBuffer ? errorBuffer : curl_easy_strerror(code);
  return "curl: (" + std::to_string(static_cast<int>(code)) + ") " + detail;
}

// The address as the log may show it: no user name or password, no query, and the path cut at
// the first segment that carries a "name=value" (some gateways take their keys in the path).
std::string LoggableUrl(const std::string& url) {
  std::string out = url.substr(0, url.find_first_of("?#"));
  size_t host = out.find("://");
  host = host == std::string::npos ? 0 : host + 3;
  size_t path = out.find('/', host);
  size_t at = out.rfind('@', path);
  if (at != std::string::npos && at >= host) out.erase(host, at + 1 - host);
  size_t equals = out.find('=');
  if (equals != std::string::npos) out = out.substr(0, out.rfind('/', equals) + 1) + "...";
  return out;
}

void LogRequestError(const std::string& what, const std::string& url, const std::string& error) {
  log::Error(what + " " + LoggableUrl(url) + " failed: " + error);
}

// The message of whatever was thrown inside a catch block.
std::string CurrentExceptionText() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}


HttpResult PerformRequest(const std::string& method, const std::string& url, const std::string& body,
                          const std::string& contentType, const std::string& accept,
                          const std::vector<std::string>& headers, AbortFlag abort) {
  HttpResult result;
  try {
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CurlHandle handle = NewHandle(kRequestTimeoutSeconds, errorBuffer);
    if (!handle) {
      LogRequestError("HTTP " + AsciiUpper(method), url, "libcurl could not start a transfer");
      return result;
    }
    CURL* h = handle.get();
    const std::string verb = AsciiUpper(method);

    HeaderList lines;
    if (!accept.empty()) lines.Add("Accept: " + accept);
    lines.Add(UserAgentLine());
    for (const std::string& entry : headers)
      if (!Trim(entry).empty()) lines.Add(entry);
    // Never wait for a "100 Continue" the server may not send.
    lines.Add("Expect:");

    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    if (verb == "GET") {
      curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);  // a GET never carries a body
    } else if (verb == "HEAD") {
      curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else {
      curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, verb.c_str());
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      if (!body.empty() && !contentType.empty()) {
        lines.Add("Content-Type: " + contentType);
      } else if (body.empty()) {
        lines.Add("Content-Type:");  // an empty body goes without a Content-Type header
      }
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, lines.Get());

    std::string received;
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, AppendToString);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &received);
    WatchAbort(h, abort);

    CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK) {
      LogRequestError("HTTP " + verb, url, TransportError(code, errorBuffer));
      // Like the tool, whatever arrived comes first, then its error line; no status is claimed.
      result.body = Trim(received + "\n" + TransportError(code, errorBuffer));
      return result;
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    result.status = static_cast<int>(status);
    result.body = Trim(received);
    result.ok = !result.body.empty() || result.status >= 1;
  } catch (...) {
    LogRequestError("HTTP " + AsciiUpper(method), url, CurrentExceptionText());
    result.ok = false;
  }
  return result;
}

}  // namespace

HttpResult HttpRequest(const std::string& method, const std::string& url, const std::string& body,
                       const std::string& contentType, const std::string& accept,
                       const std::vector<std::string>& headers, AbortFlag abort) {
  return PerformRequest(method, url, body, contentType, accept, headers, abort);
}

HttpResult HttpJson(const std::string& method, const std::string& url, const std::string& body, AbortFlag abort) {
  HttpResult result = PerformRequest(method, url, body, "application/json", "application/json", {}, abort);
  result.ok = result.ok && !result.body.empty();
  return result;
}

bool IsDelivered(const HttpResult& result) {
  if (!result.ok || result.status < 200 || result.status > 299) return false;
  auto reply = nlohmann::json::parse(result.body, nullptr, false);
  return !(reply.is_object() && reply.contains("ok") && reply["ok"] == false);
}

bool DownloadFile(const std::string& url, const std::string& destPath, AbortFlag abort) {
  namespace fs = std::filesystem;
  // Written beside the target under another name and moved in only when complete, so a failed or
  // interrupted transfer never leaves something at destPath that looks like the download.
  const std::string partial = destPath + ".part";
  std::error_code ec;
  try {
    bool ok = false;
    {
      char errorBuffer[CURL_ERROR_SIZE] = {};
      CurlHandle handle = NewHandle(kDownloadTimeoutSeconds, errorBuffer);
      if (!handle) {
        LogRequestError("Download", url, "libcurl could not start a transfer");
        return false;
      }
      FileHandle file(std::fopen(partial.c_str(), "wb"));
      if (!file) {
        LogRequestError("Download", url, "could not write " + partial);
        return false;
      }
      CURL* h = handle.get();
      curl_easy_setopt(h, CURLOPT_URL, url.c_str());
      curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
      curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);  // an error page is a failure, not a download
      curl_easy_setopt(h, CURLOPT_USERAGENT, (std::string("curl/") + curl_version_info(CURLVERSION_NOW)->version).c_str());
      curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, AppendToFile);
      curl_easy_setopt(h, CURLOPT_WRITEDATA, file.get());
      WatchAbort(h, abort);
      CURLcode code = curl_easy_perform(h);
      if (code != CURLE_OK) LogRequestError("Download", url, TransportError(code, errorBuffer));
      ok = (std::fclose(file.release()) == 0) && code == CURLE_OK;
    }
    if (ok) {
      fs::rename(partial, destPath, ec);
      ok = !ec;
    }
    if (!ok) fs::remove(partial, ec);
    return ok && fs::exists(destPath, ec);
  } catch (...) {
    LogRequestError("Download", url, CurrentExceptionText());
    fs::remove(partial, ec);
    return false;
  }
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs) {
  ProcessResult result;
  try {
    platform::SpawnOutcome outcome = platform::SpawnProcess(program, arguments, timeoutMs);
    result.output = Trim(outcome.output);
    result.ok = outcome.started && !outcome.timedOut && outcome.exitCode == 0;
  } catch (...) {
    log::Error("Running " + program + " failed: " + CurrentExceptionText());
    result.ok = false;
  }
  return result;
}

}  // namespace orvela::suite
