#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "api/ApiServer.h"
#include "api/ListeningPort.h"
#include "support/TestServer.h"

namespace orvela {
namespace {

TEST(ApiServer, UnknownPathsAnswerUnknownRequestJson) {
  test::TestServer srv;
  for (const char* path : {"/API/STATE", "/app.js", "/styles/site.css", "/api/nothing"}) {
    auto res = srv.Get(path);
    EXPECT_EQ(res.status, 404) << path;
    auto body = res.Json();
    ASSERT_TRUE(body.is_object()) << path << ": " << res.body;
    EXPECT_EQ(body["ok"], false);
    EXPECT_EQ(body["error"], "Unknown request.");
    EXPECT_EQ(res.body.rfind("{\"ok\":false", 0), 0u) << "ok must come first";
    EXPECT_EQ(res.Header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(res.Header("Cache-Control"), "no-cache");
    EXPECT_EQ(res.Header("Connection"), "close");
  }
}

TEST(ApiServer, RouteNeedingObjectRefusesBodiesThatAreNotObjects) {
  test::TestServer srv;
  for (const char* body : {"", "[]", "{not json", "42", "\"text\""}) {
    auto res = srv.Request("POST", "/api/group", body);
    EXPECT_EQ(res.status, 404) << body;
    EXPECT_EQ(res.Json()["error"], "Unknown request.") << body;
  }
}

TEST(ApiServer, ServesInterfacePageAndFontWithTheirCaching) {
  test::TestServer srv;
  auto page = srv.Get("/");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.Header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(page.Header("Cache-Control"), "no-cache");
  EXPECT_NE(page.body.find("OrvelaVinto"), std::string::npos);

  auto font = srv.Get("/fonts/fontawesome.ttf");
  EXPECT_EQ(font.status, 200);
  EXPECT_EQ(font.Header("Content-Type"), "font/ttf");
  EXPECT_EQ(font.Header("Cache-Control"), "public, max-age=86400");
  EXPECT_EQ(font.body, std::string("\0\1\0\0font", 8));
}

TEST(ApiServer, MissingInterfaceFileAnswersNotFoundAndKeepsRunning) {
  test::TestServer srv;
  std::filesystem::remove(srv.Dir().Path() / "ui" / "index.html");
  auto res = srv.Get("/");
  EXPECT_EQ(res.status, 404);
  EXPECT_EQ(res.body, "Not found");
  EXPECT_EQ(srv.Get("/fonts/fontawesome.ttf").status, 200);
}

TEST(ApiServer, StaticFilesAreServedWhileALedgerRouteHoldsTheLock) {
  test::TestServer srv;
  std::unique_lock<std::mutex> held(srv.Thread().ApiLock());
  // A ledger request now waits for the lock...
  auto ledger = std::async(std::launch::async, [&] { return srv.Get("/api/unknown-route"); });
  EXPECT_EQ(ledger.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  // ...while the page is served on a connection thread of its own.
  EXPECT_EQ(srv.Get("/").status, 200);
  held.unlock();
  EXPECT_EQ(ledger.get().status, 404);
}

TEST(ApiServer, RequestErrorEnvelopeStaysValidJsonWithQuotes) {
  auto body = nlohmann::json::parse(RequestErrorBody("no such column: \"x\"\nline two \\ end"));
  EXPECT_EQ(body["ok"], false);
  EXPECT_EQ(body["error"], "Request error: no such column: \"x\"\nline two \\ end");
}

TEST(ApiServer, PortInUseLeavesTheSecondServerNotListening) {
  test::TestServer first;
  test::TempDir dir;
  OrvelaDB store(dir.Dir() + "data/db.sqlite3");
  ApiServer second(store, dir.Dir(), first.Port());
  second.Start();
  EXPECT_FALSE(second.WaitUntilListening(2000));
  second.StopServer();
  second.WaitFor();
  EXPECT_EQ(first.Get("/").status, 200);
}

// The program takes its port before the ledger opens: a browser that connects meanwhile is answered
// once the server starts, instead of being refused. The program also starts accepting then, so the
// request is read and held; either way the answer is the same.
TEST(ApiServer, AClientThatConnectsBeforeTheServerStartsIsAnsweredOnceItDoes) {
  for (bool acceptingEarly : {false, true}) {
    SCOPED_TRACE(acceptingEarly ? "accepting before the ledger opens" : "only listening");
    test::TempDir dir;
    uint16_t portNumber = test::FreePort();
    auto port = std::make_unique<api::ListeningPort>(portNumber);
    ASSERT_TRUE(port->Listen());
    if (acceptingEarly) port->StartAccepting();
    auto early = std::async(std::launch::async, [portNumber] {
      httplib::Client client("127.0.0.1", portNumber);
      client.set_read_timeout(30, 0);
      auto res = client.Get("/api/state");
      return res ? test::HttpResult{res->status, res->body, res->headers} : test::HttpResult{};
    });
    EXPECT_EQ(early.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    OrvelaDB store(dir.Dir() + "data/orvela_vinto.sqlite3");
    ApiServer server(store, dir.Dir(), std::move(port));
    server.Start();
    EXPECT_TRUE(server.WaitUntilListening());
    test::HttpResult answer = early.get();
    EXPECT_EQ(answer.status, 200);
    EXPECT_TRUE(answer.Json().contains("kpis")) << answer.body;
    server.StopServer();
    server.WaitFor();
  }
}

// When the program closes before the server starts (the ledger could not be opened, say), the
// requests it was holding are refused with a sentence, not left hanging, and the port is let go.
TEST(ApiServer, RequestsHeldWhenTheProgramClosesBeforeStartingAreRefused) {
  uint16_t portNumber = test::FreePort();
  auto port = std::make_unique<api::ListeningPort>(portNumber);
  ASSERT_TRUE(port->Listen());
  port->StartAccepting();
  auto held = std::async(std::launch::async, [portNumber] {
    httplib::Client client("127.0.0.1", portNumber);
    client.set_read_timeout(30, 0);
    auto res = client.Post("/api/receipt", R"({"memberCode":"M001"})", "application/json");
    return res ? test::HttpResult{res->status, res->body, res->headers} : test::HttpResult{};
  });
  EXPECT_EQ(held.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  port.reset();
  test::HttpResult answer = held.get();
  EXPECT_EQ(answer.status, 503);
  EXPECT_EQ(answer.Json()["ok"], false);
  EXPECT_EQ(answer.Json()["error"], "The program closed before it could answer. Please start it again.");
  api::ListeningPort again(portNumber);
  EXPECT_TRUE(again.Listen());
}

// A stop that comes the moment accepting starts still ends the accepting thread (the library's
// own stop does nothing until its loop runs, which left such a thread accepting for ever).
TEST(ApiServer, AStopRightAfterAcceptingStartsEndsTheThread) {
  for (int round = 0; round < 50; ++round) {
    api::ListeningPort port(0);
    ASSERT_TRUE(port.Listen());
    port.StartAccepting();
    port.Stop();
    port.Wait();
    EXPECT_FALSE(port.Serving());
  }
}

// A port taken and never served (the ledger failed to open, say) is given back when it goes.
TEST(ApiServer, APortNeverServedIsFreeAgainOnceLetGo) {
  uint16_t portNumber = test::FreePort();
  {
    api::ListeningPort port(portNumber);
    ASSERT_TRUE(port.Listen());
    api::ListeningPort second(portNumber);
    EXPECT_FALSE(second.Listen());
  }
  api::ListeningPort again(portNumber);
  EXPECT_TRUE(again.Listen());
}

}  // namespace
}  // namespace orvela
