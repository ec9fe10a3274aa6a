/*
 * Runs outbound requests, downloads and local programs, and turns their failures into result
 * values and log lines. HttpRequest and HttpJson both go through PerformRequest, which builds a
 * TransferRequest, collects the reply in memory and decides what counts as ok. DownloadFile calls
 * Transfer directly, because its body goes to disk and an error status has to fail it. IsDelivered
 * is a stricter test that callers apply to a finished result.
 */
#include "suite/HttpRunner.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "base/Log.h"
#include "base/Text.h"
#include "base/Version.h"
#include "platform/Process.h"
#include "suite/HttpTransfer.h"

namespace orvela::suite {

#ifdef _WIN32
// The extern declaration in the header gives this constant external linkage; without it, a const
// at namespace scope would be private to this source file.
const char* const kOsTag = "win64";
#else
const char* const kOsTag = "linux64";
#endif

namespace {

constexpr long kRequestTimeoutSeconds = 16;
constexpr long kDownloadTimeoutSeconds = 120;

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

std::string UserAgent() {
  std::string agent = "ZendriSuite/";
  agent.append(kProgramVersion).append(" (").append(kOsTag).append(")");
  return agent;
}

// The address as the log may show it: no user name or password, no query, and the path cut at
// the first segment that carries a "name=value" (some gateways take their keys in the path).
std::string LoggableUrl(const std::string& url) {
  std::string out = url.substr(0, url.find_first_of("?#"));
  size_t host = out.find("://");
  host = host == std::string::npos ? 0 : host + 3;
  size_t path = out.find('/', host);
  // Searching backwards from the first slash of the path keeps an "@" inside the path from being
  // taken for the end of a user name and password.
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
    // A bare throw rethrows the exception being handled; with none active it ends the program, so
    // this function may be called only from a catch block.
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}


TransferRequest RequestFor(const std::string& method, const std::string& url, const std::string& body,
                           const std::string& contentType, const std::string& accept,
                           const std::vector<std::string>& headers, AbortFlag abort) {
  TransferRequest request;
  // Upper-cased before the comparison below, so "get" is also recognised as a method without a
  // body.
  request.method = AsciiUpper(method);
  request.url = url;
  request.userAgent = UserAgent();
  request.timeoutSeconds = kRequestTimeoutSeconds;
  request.abort = abort;
  if (!accept.empty()) request.headers.push_back("Accept: " + accept);
  for (const std::string& entry : headers)
    if (!Trim(entry).empty()) request.headers.push_back(entry);
  // A body passed with GET or HEAD is dropped here, and Content-Type is added only when there is a
  // body to describe.
  if (request.method != "GET" && request.method != "HEAD") {
    request.body = body;
    if (!body.empty() && !contentType.empty()) request.headers.push_back("Content-Type: " + contentType);
  }
  return request;
}

HttpResult PerformRequest(const std::string& method, const std::string& url, const std::string& body,
                          const std::string& contentType, const std::string& accept,
                          const std::vector<std::string>& headers, AbortFlag abort) {
  HttpResult result;
  try {
    const TransferRequest request = RequestFor(method, url, body, contentType, accept, headers, abort);
    std::string received;
    // The sink accepts every piece, so the whole reply is held in memory; large files belong in
    // DownloadFile.
    TransferOutcome outcome = Transfer(request, [&received](std::string_view piece) {
      received.append(piece);
      return true;
    });
    if (!outcome.ok) {
      LogRequestError("HTTP " + request.method, url, outcome.error);
      // Like the tool, whatever arrived comes first, then its error line; no status is claimed.
      result.body = Trim(received + "\n" + outcome.error);
      return result;
    }
    result.status = outcome.status;
    result.body = Trim(received);
    // A 404 with an empty body is still ok, because a status was learned; a reply with neither
    // body nor status is not.
    result.ok = !result.body.empty() || result.status >= 1;
  } catch (...) {
    // The request built in the try block is out of scope here, so the method is upper-cased again
    // for the log.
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
  // Stricter than HttpRequest: a 204 with no body has a status but nothing to parse, so it becomes
  // not ok while the status stays readable.
  result.ok = result.ok && !result.body.empty();
  return result;
}

bool IsDelivered(const HttpResult& result) {
  if (!result.ok || result.status < 200 || result.status > 299) return false;
  // With exceptions turned off, a body that is not JSON gives a discarded value, which is no
  // object; a 2xx reply with plain text therefore counts as delivered, as does an object without
  // "ok".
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
      // The inner block ends the file's use before the rename, since Windows normally refuses to
      // rename an open file. The handle also closes the file if Transfer throws.
      FileHandle file(std::fopen(partial.c_str(), "wb"));
      if (!file) {
        LogRequestError("Download", url, "could not write " + partial);
        return false;
      }
      TransferRequest request;
      request.method = "GET";
      request.url = url;
      request.timeoutSeconds = kDownloadTimeoutSeconds;
      request.failOnError = true;  // an error page is a failure, not a download
      request.abort = abort;
      FILE* out = file.get();
      TransferOutcome outcome = Transfer(request, [out](std::string_view piece) {
        // A short write, as on a full disk, returns false and so ends the transfer as failed.
        return std::fwrite(piece.data(), 1, piece.size(), out) == piece.size();
      });
      if (!outcome.ok) LogRequestError("Download", url, outcome.error);
      // fclose stands first so that it runs even after a failed transfer, and its result matters
      // because buffered data may fail to reach the disk only now. release() keeps the handle from
      // closing the file a second time.
      ok = (std::fclose(file.release()) == 0) && outcome.ok;
    }
    if (ok) {
      // Replaces an older file at destPath; until this point that file is untouched, so a failed
      // download leaves it in place.
      fs::rename(partial, destPath, ec);
      ok = !ec;
    }
    if (!ok) fs::remove(partial, ec);
    return ok && fs::exists(destPath, ec);
  } catch (...) {
    LogRequestError("Download", url, CurrentExceptionText());
    // Unwinding has already closed the file by now, so the partial copy can be removed.
    fs::remove(partial, ec);
    return false;
  }
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs) {
  ProcessResult result;
  try {
    platform::SpawnOutcome outcome = platform::SpawnProcess(program, arguments, timeoutMs);
    result.output = Trim(outcome.output);
    // A program that did not start, ran out of time or returned a nonzero code is not ok, but its
    // output is kept for the caller.
    result.ok = outcome.started && !outcome.timedOut && outcome.exitCode == 0;
  } catch (...) {
    log::Error("Running " + program + " failed: " + CurrentExceptionText());
    result.ok = false;
  }
  return result;
}

}  // namespace orvela::suite
