#include "api/ApiServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "api/LedgerRoutes.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Text.h"

namespace orvela {

namespace {

// One thread per accepted connection; shutdown waits for the ones still running.
class ThreadPerConnection : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++running_;
    }
    std::thread([this, fn = std::move(fn)] {
      fn();
      std::lock_guard<std::mutex> lock(mutex_);
      if (--running_ == 0) idle_.notify_all();
    }).detach();
  }
  void shutdown() override {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return running_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable idle_;
  int running_ = 0;
};


ApiRequest ToApiRequest(const httplib::Request& req) {
  ApiRequest out;
  out.method = req.method;
  out.path = req.path;
  auto q = req.target.find('?');
  if (q != std::string::npos) out.query = req.target.substr(q + 1);
  out.body = req.body;
  for (const auto& [name, value] : req.headers) out.headers.emplace(AsciiLower(name), value);
  out.remoteAddress = req.remote_addr;
  return out;
}

// Every 500 the server answers leaves a line in the log: what was asked and the error sent back
// (never the request's body, which may carry secrets).
void LogServerError(const ApiRequest& request, const std::string& error) {
  log::Error("500 for " + request.method + " " + request.path + ": " + error);
}

void ToHttplibResponse(const ApiReply& reply, httplib::Response& res) {
  res.status = reply.status;
  for (const auto& [name, value] : reply.headers) res.set_header(name, value);
  if (reply.contentType.empty()) {
    res.body = reply.body;
  } else {
    res.set_content(reply.body, reply.contentType);
  }
}

}  // namespace

std::string RequestErrorBody(const std::string& message) {
  nlohmann::ordered_json body;
  body["ok"] = false;
  body["error"] = "Request error: " + message;
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

ApiServer::ApiServer(OrvelaDB& store, std::string appDir, uint16_t port)
    : store_(store), appDir_(std::move(appDir)), port_(port) {
  if (appDir_.empty() || appDir_.back() != '/') appDir_ += '/';
  server_ = std::make_unique<httplib::Server>();
  server_->new_task_queue = [] { return new ThreadPerConnection; };
  // Address reuse only: the library's default also sets SO_REUSEPORT, which would let a second
  // copy of the program share the port with the first instead of failing to listen.
  server_->set_socket_options([](int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    ApiReply reply;
    HandleRequest(ToApiRequest(req), reply);
    ToHttplibResponse(reply, res);
  };
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Patch(".*", handler);
  server_->Delete(".*", handler);
  server_->Options(".*", handler);
}

ApiServer::~ApiServer() {
  StopServer();
  WaitFor();
  gateway_.reset();
}

void ApiServer::SetGateway(std::unique_ptr<RequestGateway> gateway) { gateway_ = std::move(gateway); }

void ApiServer::Start() { thread_ = std::thread([this] { Execute(); }); }

void ApiServer::Execute() {
  if (!server_->bind_to_port("0.0.0.0", port_)) {
    listenState_ = -1;
    return;
  }
  listenState_ = 1;
  if (gateway_) gateway_->Started();
  server_->listen_after_bind();
}

bool ApiServer::WaitUntilListening(int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (listenState_ == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (listenState_ != 1) return false;
  while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return server_->is_running();
}

void ApiServer::StopServer() {
  if (server_) server_->stop();
}

void ApiServer::WaitFor() {
  if (thread_.joinable()) thread_.join();
}

void ApiServer::ReplyJson(ApiReply& reply, const std::string& body, int status) {
  reply.status = status;
  reply.contentType = "application/json; charset=utf-8";
  reply.headers = {{"Connection", "close"}, {"Cache-Control", "no-cache"}};
  reply.body = body;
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
    // The HTTP library answers it with its own 500; the log still gets the line.
    LogServerError(request, e.what());
    throw;
  }
  if (gatewayReply.status == 500) LogServerError(request, TextMember(ParseObject(gatewayReply.body), "error"));
  reply = std::move(gatewayReply);
  reply.headers.emplace_back("Connection", "close");
  reply.headers.emplace_back("Cache-Control", "no-cache");
  return true;
}

void ApiServer::HandleRequest(const ApiRequest& request, ApiReply& reply) {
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
  // 4-11. Ledger routes, one at a time.
  std::lock_guard<std::mutex> lock(apiLock_);
  try {
    HandleLedger(request, reply);
  } catch (const std::exception& e) {
    LogServerError(request, e.what());
    ReplyJson(reply, RequestErrorBody(e.what()), 500);
  }
}

void ApiServer::HandleLedger(const ApiRequest& request, ApiReply& reply) {
  using nlohmann::json;
  using nlohmann::ordered_json;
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
  api::RouteContext ctx{store_, appDir_, hasObject ? &requestObject : nullptr, response};
  route->handler(ctx);
  ReplyJson(reply, response.dump(-1, ' ', false, json::error_handler_t::replace), 200);
}

}  // namespace orvela
