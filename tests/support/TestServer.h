// The real server on 127.0.0.1 with a temporary program folder: a store, the suite's services and
// their gateway built exactly as main builds them, the API thread on a free port, and a client.
// Tests drive it over HTTP exactly as the interface does.
#pragma once
#include <gtest/gtest.h>
#include <httplib.h>
#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "TestPaths.h"
#include "api/ApiServer.h"
#include "api/ListeningPort.h"
#include "app/SuiteServices.h"
#include "ledger/OrvelaDB.h"
#include "support/TempDir.h"

namespace orvela::test {

// A port no one listens on right now. (An httplib::Server that never listened keeps its socket
// open, and with address reuse that socket would take the test's connections; so a plain socket.)
inline uint16_t FreePort() {
#ifdef _WIN32
  // httplib.h has started Winsock; its socket type and close call stand in for the POSIX ones.
  socket_t fd = socket(AF_INET, SOCK_STREAM, 0);
  auto close = [](socket_t s) { closesocket(s); };
  using socklen_t = int;
#else
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
#endif
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  uint16_t port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  close(fd);
  return port;
}

struct HttpResult {
  int status = 0;
  std::string body;
  httplib::Headers headers;
  nlohmann::json Json() const { return nlohmann::json::parse(body, nullptr, false); }
  std::string Header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

// The reply a ledger route gives when it refuses a request.
inline nlohmann::json Refused(const std::string& error) { return {{"ok", false}, {"error", error}}; }

class TestServer {
 public:
  // setup runs after the store and the suite exist and before the server starts (for example to
  // move the suite to another folder with UseSuite).
  template <class Setup>
  explicit TestServer(Setup&& setup) {
    std::filesystem::create_directories(dir_.Path() / "ui");
    WriteFile(dir_.Path() / "ui" / "index.html", "<!doctype html><title>OrvelaVinto</title>");
    WriteFile(dir_.Path() / "ui" / "fontawesome.ttf", std::string("\0\1\0\0font", 8));
    // The port is taken and accepting before the ledger opens, as the program does it.
    port_ = FreePort();
    auto listening = std::make_unique<api::ListeningPort>(port_);
    if (!listening->Listen()) ADD_FAILURE() << "the test server could not take its port";
    listening->StartAccepting();
    store_ = std::make_unique<OrvelaDB>(dir_.Dir() + "data/orvela_vinto.sqlite3");
    thread_ = std::make_unique<ApiServer>(*store_, dir_.Dir(), std::move(listening));
    UseSuite(dir_.Dir(), OfflineHosts());
    setup(*this);
    thread_->Start();
    if (!thread_->WaitUntilListening()) ADD_FAILURE() << "the test server did not start listening";
  }
  TestServer() : TestServer([](TestServer&) {}) {}
  ~TestServer() {
    thread_->StopServer();
    thread_->WaitFor();
    thread_.reset();
    suite_.reset();
    store_.reset();
  }

  // Every outside service on a local port nobody listens on: a test reaches only the fakes it
  // starts itself (through UseSuite, ZENDRI_API_BASE, ZENDRI_MSPACE_URL or ORVELA_TEST_PROVIDER_BASE).
  static suite::OutsideHosts OfflineHosts() {
    return suite::OutsideHosts::AllAt("http://127.0.0.1:" + std::to_string(FreePort()));
  }

  // Replaces the suite's services (and the gateway built on them) with ones kept in appDir that
  // reach the outside services at hosts. Only before the server starts.
  void UseSuite(const std::string& appDir, suite::OutsideHosts hosts) {
    thread_->SetGateway(nullptr);
    suite_ = std::make_unique<app::SuiteServices>(appDir, port_, std::move(hosts));
    thread_->SetGateway(app::AssembleGateway(*suite_, *thread_));
  }

  HttpResult Request(const std::string& method, const std::string& path, const std::string& body = "",
                     const httplib::Headers& headers = {}) {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(30, 0);
    httplib::Request req;
    req.method = method;
    req.path = path;
    req.headers = headers;
    req.body = body;
    if (!body.empty() && !req.has_header("Content-Type")) req.set_header("Content-Type", "application/json");
    auto res = client.send(req);
    HttpResult out;
    if (res) {
      out.status = res->status;
      out.body = res->body;
      out.headers = res->headers;
    }
    return out;
  }
  HttpResult Post(const std::string& path, const nlohmann::json& body) { return Request("POST", path, body.dump()); }
  HttpResult Get(const std::string& path) { return Request("GET", path); }
  // Posts and expects status 200 with "ok": true; gives the reply for further checks.
  nlohmann::json PostOk(const std::string& path, const nlohmann::json& body) {
    HttpResult res = Post(path, body);
    EXPECT_EQ(res.status, 200) << res.body;
    nlohmann::json reply = res.Json();
    EXPECT_EQ(reply.value("ok", false), true) << res.body;
    return reply;
  }

  OrvelaDB& Store() { return *store_; }
  ApiServer& Thread() { return *thread_; }
  app::SuiteServices& Suite() { return *suite_; }
  const SuiteContext& Context() { return suite_->Context(); }
  app::SuiteState& State() { return suite_->State(); }
  const TempDir& Dir() const { return dir_; }
  uint16_t Port() const { return port_; }

 private:
  TempDir dir_;
  std::unique_ptr<OrvelaDB> store_;
  std::unique_ptr<app::SuiteServices> suite_;
  std::unique_ptr<ApiServer> thread_;
  uint16_t port_ = 0;
};

}  // namespace orvela::test
