#include "api/ApiServer.h"

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "api/LedgerRoutes.h"
#include "api/RequestLimits.h"
#include "api/WireReply.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Text.h"
#include "platform/Platform.h"

namespace orvela {

namespace {

using api::kMaxHeaderCount;
using api::kMaxJsonNesting;
using api::kMaxRequestBytes;
using api::ReplyRefusal;
using api::ToHttplibResponse;

ApiRequest ToApiRequest(const httplib::Request& req, std::string body) {
  ApiRequest out;
  out.method = req.method;
  out.path = req.path;
  auto q = req.target.find('?');
  if (q != std::string::npos) out.query = req.target.substr(q + 1);
  out.body = std::move(body);
  for (const auto& [name, value] : req.headers) out.headers.emplace(AsciiLower(name), value);
  out.remoteAddress = req.remote_addr;
  return out;
}

// Every 500 the server answers leaves a line in the log: what was asked and the error sent back
// (never the request's body, which may carry secrets).
void LogServerError(const ApiRequest& request, const std::string& error) {
  log::Error("500 for " + request.method + " " + request.path + ": " + error);
}

// Reads the body in pieces, so a request that dribbles in is cut off when its time is up and one
// larger than any the program takes is cut off before it is held whole.
Result ReadBody(const httplib::ContentReader& reader, std::chrono::seconds readTime, std::string& body) {
  auto deadline = std::chrono::steady_clock::now() + readTime;
  Result outcome = Result::Ok();
  reader([&](const char* data, size_t length) {
    if (std::chrono::steady_clock::now() > deadline) {
      outcome = Result::Refused(408, "The request took too long to arrive and was not read.");
      return false;
    }
    if (body.size() + length > kMaxRequestBytes) {
      outcome = Result::Refused(413, "The request is larger than this program accepts.");
      return false;
    }
    body.append(data, length);
    return true;
  });
  return outcome;
}

// What the server sends for a 500: the message with any file path taken out (the log keeps it
// whole), so a reply never tells a caller where the program's files are.
std::string WithoutPaths(const std::string& message) {
  static const std::regex path(R"((^|[\s(:'"])(/|[A-Za-z]:\\)[^\s)'"]+)");
  return std::regex_replace(message, path, "$1[a folder on this computer]");
}

ApiReply ServerErrorReply(const std::string& message) {
  ApiReply reply;
  ErrorReply(reply, WithoutPaths(message), 500);
  return reply;
}

}  // namespace

std::string RequestErrorBody(const std::string& message) {
  nlohmann::ordered_json body;
  body["ok"] = false;
  body["error"] = "Request error: " + message;
  return DumpJson(body);
}

ApiServer::ApiServer(OrvelaDB& store, std::string appDir, uint16_t port)
    : ApiServer(store, std::move(appDir), std::make_unique<api::ListeningPort>(port)) {}

ApiServer::ApiServer(OrvelaDB& store, std::string appDir, std::unique_ptr<api::ListeningPort> listening)
    : store_(store),
      appDir_(std::move(appDir)),
      port_(listening->Port()),
      readers_(store.Path()),
      listening_(std::move(listening)),
      requestReadTime_(api::kRequestReadTime) {
  if (!EndsInSeparator(appDir_)) appDir_ += '/';
}

ApiServer::~ApiServer() {
  StopServer();
  WaitFor();
  gateway_.reset();
}

void ApiServer::SetGateway(std::unique_ptr<RequestGateway> gateway) { gateway_ = std::move(gateway); }

void ApiServer::Start() {
  if (!listening_->Listen()) {
    listenState_ = -1;
    return;
  }
  listenState_ = 1;
  if (gateway_) gateway_->Started();
  // The first reader opens while the first requests are answered: a read that comes before it is
  // ready runs on the writer.
  readers_.OpenAhead([this] { OpenPort(); });
}

void ApiServer::OpenPort() {
  auto answer = [this](const httplib::Request& req, httplib::Response& res, std::string body) {
    if (req.headers.size() > kMaxHeaderCount)
      return ReplyRefusal(res, 431, "The request carries more headers than this program accepts.");
    ApiReply reply;
    HandleRequest(ToApiRequest(req, std::move(body)), reply);
    ToHttplibResponse(std::move(reply), res);
  };
  // GET and OPTIONS bodies are rare and small; the library reads them within the size limit.
  auto readByLibrary = [answer](const httplib::Request& req, httplib::Response& res) { answer(req, res, req.body); };
  auto withBody = [this, answer](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& reader) {
    // A body announced larger than the limit is refused before a byte of it is read.
    if (std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10) > kMaxRequestBytes)
      return ReplyRefusal(res, 413, "The request is larger than this program accepts.");
    std::string body;
    if (Result read = ReadBody(reader, requestReadTime_, body); !read) return ReplyRefusal(res, read.status, read.message);
    answer(req, res, std::move(body));
  };
  listening_->Open(readByLibrary, withBody);
}

bool ApiServer::WaitUntilListening(int timeoutMs) {
  if (listenState_ != 1) return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!listening_->Serving() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return listening_->Serving();
}

void ApiServer::StopServer() { listening_->Stop(); }

void ApiServer::WaitFor() { listening_->Wait(); }

void ApiServer::ReplyJson(ApiReply& reply, std::string body, int status) {
  reply.status = status;
  reply.contentType = "application/json; charset=utf-8";
  reply.headers = {{"Connection", "close"}, {"Cache-Control", "no-cache"}};
  reply.body = std::move(body);
}

void ApiServer::ReplyStaticFile(ApiReply& reply, const std::string& path, const std::string& contentType) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    reply.status = 404;
    reply.contentType = "text/plain";
    reply.headers.clear();
    reply.body = "Not found";
    return;
  }
  std::ostringstream bytes;
  bytes << file.rdbuf();
  reply.status = 200;
  reply.contentType = contentType;
  reply.headers = {{"Connection", "close"},
                   {"Cache-Control", StartsWith(contentType, "font/") ? "public, max-age=86400" : "no-cache"}};
  reply.body = bytes.str();
}

bool ApiServer::HandleInGateway(const ApiRequest& request, ApiReply& reply) {
  ApiReply gatewayReply;
  try {
    if (!gateway_->HandleRequest(request, gatewayReply)) return false;
  } catch (const std::exception& e) {
    LogServerError(request, e.what());
    gatewayReply = ServerErrorReply("The request could not be completed.");
  }
  if (gatewayReply.status == 500) {
    std::string error = TextMember(ParseObject(gatewayReply.body), "error");
    LogServerError(request, error);
    gatewayReply = ServerErrorReply(error);
  }
  reply = std::move(gatewayReply);
  reply.headers.emplace_back("Connection", "close");
  reply.headers.emplace_back("Cache-Control", "no-cache");
  return true;
}

void ApiServer::HandleRequest(const ApiRequest& request, ApiReply& reply) {
  // 0. A body nested deeper than any form sends is refused before anything parses it: reading,
  // copying or printing such a document recurses once per level and would overflow the stack.
  if (!JsonNestingWithin(request.body, kMaxJsonNesting)) {
    ErrorReply(reply, "The request is nested deeper than this program accepts.", 400);
    reply.headers = {{"Connection", "close"}};
    return;
  }
  // 1. The gateway: whatever it answers is sent as it is.
  if (gateway_ && HandleInGateway(request, reply)) return;
  // 2-3. The interface page and its icon font.
  if (request.path.empty() || request.path == "/") {
    ReplyStaticFile(reply, appDir_ + "ui/index.html", "text/html; charset=utf-8");
    return;
  }
  if (request.path == "/fonts/fontawesome.ttf") {
    ReplyStaticFile(reply, appDir_ + "ui/fontawesome.ttf", "font/ttf");
    return;
  }
  // 4-11. Ledger routes.
  try {
    HandleLedger(request, reply);
  } catch (const std::exception& e) {
    // The database's own text stays in the log: the user gets a sentence, never a path.
    LogServerError(request, e.what());
    ReplyJson(reply, RequestErrorBody("the ledger could not complete it. The details are in the program's log."), 500);
  }
}

void ApiServer::HandleLedger(const ApiRequest& request, ApiReply& reply) {
  using nlohmann::json;
  using nlohmann::ordered_json;
  // Ledger requests take turns (unknown paths as well); the dashboard reads on a reader instead.
  std::unique_lock<std::mutex> lock(apiLock_, std::defer_lock);
  if (!api::ReadsOnly(request.path)) lock.lock();
  const api::LedgerRoute* route = api::FindLedgerRoute(request.path);

  json requestObject;
  bool hasObject = false;
  if (!(route && !route->needsObject)) {
    std::string trimmed = Trim(request.body);
    if (!trimmed.empty()) {
      requestObject = json::parse(trimmed, nullptr, false);
      hasObject = !requestObject.is_discarded() && requestObject.is_object();
    }
  }

  ordered_json response = ordered_json::object();
  if (!route || !route->handler || (route->needsObject && !hasObject)) {
    response["ok"] = false;
    response["error"] = "Unknown request.";
    ReplyJson(reply, response.dump(), 404);
    return;
  }
  if (hasObject) {
    if (Result fits = api::CheckTextLengths(requestObject); !fits) {
      response["ok"] = false;
      response["error"] = fits.message;
      ReplyJson(reply, DumpJson(response), 200);
      return;
    }
  }
  RunLedgerRoute(*route, hasObject ? &requestObject : nullptr, response);
  // Writing out the reply needs no turn.
  if (lock.owns_lock()) lock.unlock();
  ReplyJson(reply, DumpJson(response), 200);
}

void ApiServer::RunLedgerRoute(const api::LedgerRoute& route, const nlohmann::json* request,
                               nlohmann::ordered_json& response) {
  if (api::ReadsOnly(route.path)) {
    // However many screens reload at once, their reads leave a core for a receipt.
    api::ReadTurns::Turn readTurn = readTurns_.Wait();
    if (std::optional<ReaderPool::Lease> reader = readers_.TakeUnlessOpening()) {
      // A read gives way to a receipt being written beside it. The thread ends with this request
      // (one request per connection), so it never serves a write at the lower priority.
      platform::BackgroundPriority behind;
      api::RouteContext ctx{reader->Store(), appDir_, request, response};
      route.handler(ctx);
      return;
    }
    // Just after start-up the first reader is still reading the ledger's layout. The writer has
    // read it already, so it answers this read meanwhile, taking its turn as a write does.
    std::lock_guard<std::mutex> turn(apiLock_);
    api::RouteContext ctx{store_, appDir_, request, response};
    route.handler(ctx);
    return;
  }
  api::RouteContext ctx{store_, appDir_, request, response};
  route.handler(ctx);
}

}  // namespace orvela
