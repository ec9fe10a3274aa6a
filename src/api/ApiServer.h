// ApiServer: owns the HTTP server (listening on every IPv4 interface), the request lock
// that serialises all ledger work, and the request gateway the program puts in front of the
// ledger routes (SetGateway; the server itself knows nothing of what the gateway does). Routes
// that only read run on a reader of their own (ReaderPool) outside the lock, so a dashboard
// reload never holds up a receipt. Each
// connection is served on a thread of its own, so the gateway can answer while a ledger route
// holds the lock, and a route may call this same server back (team sync replays) without
// starving the pool. Every 500 it answers is written to the log.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "api/ListeningPort.h"
#include "api/ReadTurns.h"
#include "api/RequestGateway.h"
#include "base/Reply.h"
#include "ledger/OrvelaDB.h"
#include "ledger/ReaderPool.h"

namespace orvela::api {
struct LedgerRoute;
}

namespace orvela {

class ApiServer {
 public:
  ApiServer(OrvelaDB& store, std::string appDir, uint16_t port);
  // On a port the program bound before the ledger opened (it may still be unbound).
  ApiServer(OrvelaDB& store, std::string appDir, std::unique_ptr<api::ListeningPort> listening);
  ~ApiServer();
  ApiServer(const ApiServer&) = delete;
  ApiServer& operator=(const ApiServer&) = delete;

  // Listens on the port unless that was done already, lets requests through to the routing
  // (accepting them unless the port was doing so already), and opens the first reader meanwhile.
  void Start();
  // Stops listening; the accept loop ends and its thread finishes.
  void StopServer();
  // Waits until that thread has finished.
  void WaitFor();
  // Blocks until the server listens or failed to (at most timeoutMs); true when listening.
  [[nodiscard]] bool WaitUntilListening(int timeoutMs = 5000);

  uint16_t Port() const { return port_; }
  const std::string& AppDir() const { return appDir_; }
  OrvelaDB& Store() { return store_; }
  std::mutex& ApiLock() { return apiLock_; }

  // The time a whole request body may take to arrive (tests shorten it); before Start().
  void SetRequestReadTime(std::chrono::seconds limit) { requestReadTime_ = limit; }

  // Sets the gateway before Start(); it sees every request first.
  void SetGateway(std::unique_ptr<RequestGateway> gateway);
  RequestGateway* Gateway() const { return gateway_.get(); }

  // The routing: gateway, the two static files, then the ledger routes under ApiLock.
  void HandleRequest(const ApiRequest& request, ApiReply& reply);

  static void ReplyJson(ApiReply& reply, std::string body, int status);
  static void ReplyStaticFile(ApiReply& reply, const std::string& path, const std::string& contentType);

 private:
  // True when the gateway answered the request (reply then holds its answer).
  bool HandleInGateway(const ApiRequest& request, ApiReply& reply);
  void HandleLedger(const ApiRequest& request, ApiReply& reply);
  // The route on the writer store (the caller holds the request lock), or on a reader when it
  // only reads.
  void RunLedgerRoute(const api::LedgerRoute& route, const nlohmann::json* request, nlohmann::ordered_json& response);
  // Hands the port the handlers every request goes to.
  void OpenPort();

  OrvelaDB& store_;
  std::string appDir_;
  uint16_t port_;
  std::mutex apiLock_;
  ReaderPool readers_;
  api::ReadTurns readTurns_{api::ReadTurns::AllButOneCore()};
  std::unique_ptr<api::ListeningPort> listening_;
  std::unique_ptr<RequestGateway> gateway_;
  std::atomic<int> listenState_{0};  // 0 starting, 1 listening, -1 failed
  std::chrono::seconds requestReadTime_;
};

// The envelope for an error that escaped a ledger route: {"ok":false,"error":"Request error: ..."}.
std::string RequestErrorBody(const std::string& message);

}  // namespace orvela
