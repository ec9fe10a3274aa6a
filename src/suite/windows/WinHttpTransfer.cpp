// Outbound HTTP on Windows through the system's WinHTTP: proxy settings, certificate store and TLS
// come from Windows itself, so the program needs no library of its own for them.
#include <windows.h>
#include <winhttp.h>

#include <chrono>
#include <memory>

#include "platform/windows/WideText.h"
#include "suite/HttpTransfer.h"

namespace orvela::suite {

namespace {

using platform::windows::Narrow;
using platform::windows::Wide;

constexpr DWORD kMaxRedirects = 50;

struct InternetCloser {
  // A null pointer never reaches this: unique_ptr skips its deleter when it holds nothing, so a
  // failed open needs no check here.
  void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using Internet = std::unique_ptr<void, InternetCloser>;

// Failures read as the command-line tool's lines ("curl: (7) ..."), the words callers and the log
// know, followed by the system's own.
std::string CurlLine(int code, const std::string& detail) { return "curl: (" + std::to_string(code) + ") " + detail; }

std::string SystemWords(DWORD code) {
  wchar_t* buffer = nullptr;
  // WinHTTP's own codes (12000 and up) have their texts in winhttp.dll, not in the system's
  // message table, hence both sources are searched. Inserts are ignored because no arguments are
  // passed to fill them.
  DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM |
                                    FORMAT_MESSAGE_IGNORE_INSERTS,
                                GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // FormatMessageW allocates the text itself with LocalAlloc, so it has to be released with
  // LocalFree. On failure the buffer stays null and nothing is released.
  std::unique_ptr<wchar_t, decltype(&LocalFree)> owned(buffer, &LocalFree);
  std::string words = length ? Narrow(std::wstring(buffer, length)) : "";
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ')) words.pop_back();
  return words.empty() ? "WinHTTP error " + std::to_string(code) : words + " (WinHTTP " + std::to_string(code) + ")";
}

// The code arrives by value, taken from GetLastError before anything else runs, because the
// FormatMessageW call in SystemWords can overwrite the thread's last error. A timeout, for
// example, reads "curl: (28) Operation timed out: ... (WinHTTP 12002)"; a code without its own
// case becomes 56.
std::string WinHttpError(DWORD code) {
  switch (code) {
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return CurlLine(6, "Could not resolve host: " + SystemWords(code));
    case ERROR_WINHTTP_CANNOT_CONNECT: return CurlLine(7, "Failed to connect: " + SystemWords(code));
    case ERROR_WINHTTP_TIMEOUT: return CurlLine(28, "Operation timed out: " + SystemWords(code));
    case ERROR_WINHTTP_REDIRECT_FAILED: return CurlLine(47, "Redirect failed: " + SystemWords(code));
    case ERROR_WINHTTP_SECURE_FAILURE: return CurlLine(60, "TLS failure: " + SystemWords(code));
    default: return CurlLine(56, "Failure when receiving data: " + SystemWords(code));
  }
}

struct Target {
  bool secure = false;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring pathAndQuery;
};

// Only web addresses: a caller's URL must never reach another scheme (WinHTTP follows redirects to
// http and https only).
bool ParseTarget(const std::string& url, Target& target) {
  std::wstring wide = Wide(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // A length of -1 with a null pointer asks WinHttpCrackUrl to point into the input instead of
  // copying. The parts are therefore not null-terminated, and they stay valid only while wide
  // lives, so they are copied out with their lengths.
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wide.c_str(), 0, 0, &parts)) return false;
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return false;
  target.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  target.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  // Without a port in the URL, WinHttpCrackUrl fills in the scheme's default, 80 or 443.
  target.port = parts.nPort;
  // The extra part holds the query and the fragment together: path "/a" and extra "?b=1#c" join to
  // "/a?b=1#c", which is cut to "/a?b=1" below. Without a '#', find returns npos and the whole
  // text is kept.
  target.pathAndQuery.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  if (parts.lpszExtraInfo) target.pathAndQuery.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (target.pathAndQuery.empty()) target.pathAndQuery = L"/";
  // A fragment is the browser's business, never sent.
  target.pathAndQuery = target.pathAndQuery.substr(0, target.pathAndQuery.find(L'#'));
  return true;
}

void Configure(HINTERNET request, long timeoutSeconds) {
  const int ms = static_cast<int>(timeoutSeconds * 1000);
  // Name lookup, connecting, sending and each receive get the full limit separately: 30 seconds
  // becomes 30000 ms for each. The limit on the sum is the deadline that ReadBody checks.
  WinHttpSetTimeouts(request, ms, ms, ms, ms);
  DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS;
  // WinHTTP follows redirects inside its own send and receive calls, so both options must be set
  // before WinHttpSendRequest. The caller sees the status and body of the last reply.
  WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
  DWORD redirects = kMaxRedirects;
  WinHttpSetOption(request, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects, sizeof redirects);
}

// Each line needs its own CRLF: "A: 1" and "B: 2" become "A: 1\r\nB: 2\r\n". No headers give an
// empty block, which Transfer passes as a null pointer.
std::wstring HeaderBlock(const std::vector<std::string>& headers) {
  std::wstring block;
  for (const std::string& line : headers) block.append(Wide(line)).append(L"\r\n");
  return block;
}

int StatusOf(HINTERNET request) {
  DWORD status = 0;
  DWORD size = sizeof status;
  // The number flag makes WinHTTP write a DWORD instead of text. If the query fails, status keeps
  // its 0.
  WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                      &status, &size, WINHTTP_NO_HEADER_INDEX);
  return static_cast<int>(status);
}

// Hands the body to the sink until it ends; the abort flag and the whole transfer's time limit are
// looked at between pieces.
bool ReadBody(HINTERNET request, const TransferRequest& spec, const TransferSink& sink,
              std::chrono::steady_clock::time_point deadline, std::string& error) {
  char buffer[16 * 1024];
  for (;;) {
    if ((spec.abort && spec.abort->load()) || std::chrono::steady_clock::now() > deadline) {
      // An abort takes precedence over the time limit when both hold.
      error = spec.abort && spec.abort->load() ? CurlLine(42, "Callback aborted") : CurlLine(28, "Operation timed out");
      return false;
    }
    DWORD got = 0;
    if (!WinHttpReadData(request, buffer, sizeof buffer, &got)) {
      error = WinHttpError(GetLastError());
      return false;
    }
    // A successful read of zero bytes is WinHTTP's sign that the body has ended.
    if (got == 0) return true;
    // The view points into the buffer that the next read overwrites, so a sink that keeps the data
    // must copy it before returning.
    if (!sink(std::string_view(buffer, got))) {
      error = CurlLine(23, "Failure writing output to destination");
      return false;
    }
  }
}

}  // namespace

// Runs one request from start to end on the calling thread. On success, ok means that the body was
// read to its end, not that the server agreed: a 404 with failOnError off still delivers its body
// and ends as ok. Pieces already given to the sink are not taken back when a later read fails.
TransferOutcome Transfer(const TransferRequest& spec, const TransferSink& sink) {
  TransferOutcome outcome;
  // The clock starts before the connection is opened, so connecting and waiting for the reply use
  // up part of the body's time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(spec.timeoutSeconds);
  Target target;
  if (!ParseTarget(spec.url, target)) {
    outcome.error = CurlLine(1, "Protocol not supported or malformed address");
    return outcome;
  }
  const std::wstring agent = Wide(spec.userAgent.empty() ? "OrvelaVinto" : spec.userAgent);
  Internet session(WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  // Each handle is opened only if the one before it exists, so the single check on request covers
  // all three. They are declared in this order so that they close in reverse: request, connection,
  // session.
  Internet connection(session ? WinHttpConnect(session.get(), target.host.c_str(), target.port, 0) : nullptr);
  const std::wstring verb = Wide(spec.method);
  Internet request(connection ? WinHttpOpenRequest(connection.get(), verb.c_str(), target.pathAndQuery.c_str(), nullptr,
                                                   WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                   target.secure ? WINHTTP_FLAG_SECURE : 0)
                              : nullptr);
  if (!request) {
    outcome.error = WinHttpError(GetLastError());
    return outcome;
  }
  Configure(request.get(), spec.timeoutSeconds);
  const std::wstring headers = HeaderBlock(spec.headers);
  const bool sendsBody = spec.method != "GET" && spec.method != "HEAD";
  // A body given with GET or HEAD is left out. Otherwise the size is passed twice below, as the
  // bytes handed over now and as the total, because the whole body goes with the send call.
  const DWORD bodySize = sendsBody ? static_cast<DWORD>(spec.body.size()) : 0;
  void* body = bodySize ? const_cast<char*>(spec.body.data()) : WINHTTP_NO_REQUEST_DATA;
  // The reply is awaited only after a successful send, so GetLastError belongs to whichever of the
  // two calls failed.
  if (!WinHttpSendRequest(request.get(), headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                          static_cast<DWORD>(headers.size()), body, bodySize, bodySize, 0) ||
      !WinHttpReceiveResponse(request.get(), nullptr)) {
    outcome.error = WinHttpError(GetLastError());
    return outcome;
  }
  // The status is stored before the failOnError check, so a caller gets the number along with
  // error 22; the body is not read then.
  outcome.status = StatusOf(request.get());
  if (spec.failOnError && outcome.status >= 400) {
    outcome.error = CurlLine(22, "The requested URL returned error: " + std::to_string(outcome.status));
    return outcome;
  }
  outcome.ok = ReadBody(request.get(), spec, sink, deadline, outcome.error);
  return outcome;
}

}  // namespace orvela::suite
