// What one request may do to the server: how deep its JSON nests, how long its texts are, how big
// it is, how many headers it carries, how slowly it arrives; and what every reply carries back.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "api/RequestLimits.h"
#include "base/Json.h"
#include "platform/Process.h"
#include "support/TestServer.h"

namespace orvela {
namespace {

using nlohmann::json;
using test::TestServer;

// Builds an object whose one member holds depth arrays inside each other. The object is a level of
// its own, so the text nests depth + 1 levels deep.
std::string Nested(const std::string& member, size_t depth) {
  return "{\"" + member + "\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

// A raw connection, for requests no ordinary client would send.
class RawConnection {
 public:
  // A failed connection is recorded as a test failure but does not throw, so the rest of the test
  // still runs on the unconnected socket.
  explicit RawConnection(uint16_t port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ADD_FAILURE() << "no connection";
  }
  ~RawConnection() { close(fd_); }
  // The server may already have closed its end when a test is still sending. MSG_NOSIGNAL turns
  // that into an error return instead of a SIGPIPE that would end the whole test program, and the
  // result is dropped on purpose because the reply is what the tests judge.
  void Send(const std::string& bytes) { (void)!send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  // Everything the server sends until it closes the connection.
  std::string Reply() {
    // Blocks until the server closes the connection, so it suits only requests after which the
    // server does close. A receive error also ends the loop, and whatever arrived before it is
    // returned.
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = recv(fd_, buffer, sizeof buffer, 0)) > 0) out.append(buffer, static_cast<size_t>(n));
    return out;
  }

 private:
  int fd_ = -1;
};

TEST(RequestLimits, DeeplyNestedBodiesAreRefusedOnEveryRoute) {
  TestServer server;
  // 100,000 levels used to overflow the stack on the staff and integration routes.
  for (const char* path : {"/api/zendri/rbac/save", "/api/zendri/rbac/audit", "/api/zendri/integrations",
                           "/api/receipt", "/api/settings", "/api/zendri/backup/restore"}) {
    // The text is well-formed JSON, so the 400 comes from its depth and not from a syntax error.
    test::HttpResult reply = server.Request("POST", path, Nested("actor", 100000));
    EXPECT_EQ(reply.status, 400) << path;
    EXPECT_EQ(reply.Json()["error"], "The request is nested deeper than this program accepts.") << path;
  }
  // Brackets inside strings do not count, and ordinary documents pass.
  EXPECT_TRUE(JsonNestingWithin("{\"a\":\"" + std::string(1000, '[') + "\"}", 2));
  // These two lines pin the limit from both sides: 31 arrays plus the object make 32 levels and
  // pass, while one array more makes 33 and is refused.
  EXPECT_TRUE(JsonNestingWithin(Nested("a", 31), api::kMaxJsonNesting));
  EXPECT_FALSE(JsonNestingWithin(Nested("a", 32), api::kMaxJsonNesting));
  // Parsing text that is too deep yields an empty object instead of throwing, so callers see it as
  // an object without members.
  EXPECT_EQ(ParseObject(Nested("a", 100000)), json::object());
  // An ordinary request must still succeed after all the refusals, which shows that the server
  // process survived them.
  EXPECT_EQ(server.Get("/api/state").status, 200);
}

TEST(RequestLimits, OverlongTextsAreRefusedWithTheFieldNamedAndNothingStored) {
  TestServer server;
  struct Case {
    const char* path;
    json body;
    std::string error;
  };
  // The cases go from far over the limit (ten million characters) to one character over it (201
  // and 2001), so both the handling of huge texts and the exact boundary are covered.
  const Case cases[] = {
      {"/api/receipt", {{"visitorName", std::string(1'000'000, 'A')}, {"paymentMode", "Cash Envelope"}, {"offering", 100}},
       "The visitorName field is too long: at most 200 characters can be kept. Please shorten it."},
      {"/api/settings", {{"churchName", std::string(10'000'000, 'C')}},
       "The churchName field is too long: at most 200 characters can be kept. Please shorten it."},
      {"/api/receipt", {{"visitorName", "Jane"}, {"paymentMode", "Cash Envelope"}, {"offering", 100},
                        {"notes", std::string(2001, 'n')}},
       "The notes field is too long: at most 2000 characters can be kept. Please shorten it."},
      {"/api/member", {{"name", std::string(201, 'x')}, {"phone", "0712345678"}, {"districtID", 0}},
       "The name field is too long: at most 200 characters can be kept. Please shorten it."},
  };
  for (const Case& c : cases) EXPECT_EQ(server.Post(c.path, c.body).Json(), test::Refused(c.error)) << c.path;
  auto state = server.Get("/api/state").Json();
  // The church name still has its default value, so the refused settings request left nothing
  // behind.
  EXPECT_EQ(server.Store().LoadSettings().churchName, "Our Church / Parish");
  // Characters, not bytes: 200 accented letters are a name that fits.
  std::string accents;
  // This is one accented letter in two bytes of UTF-8. The finished name has 200 characters but
  // 400 bytes, so a limit that counted bytes would refuse it.
  for (int i = 0; i < 200; ++i) accents += "\xC3\xA9";
  server.PostOk("/api/receipt", {{"visitorName", accents}, {"paymentMode", "Cash Envelope"}, {"offering", 100}});
}

TEST(RequestLimits, OversizedBodiesAndTooManyHeadersAreRefused) {
  TestServer server;
  {
    RawConnection connection(server.Port());
    // The header announces one byte more than the limit, yet a single byte of the body follows.
    // The 413 therefore has to come from the announced length, since the rest of the body never
    // arrives.
    connection.Send("POST /api/receipt HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                    "Content-Length: " + std::to_string(api::kMaxRequestBytes + 1) + "\r\n\r\n{");
    EXPECT_NE(connection.Reply().find("HTTP/1.1 413"), std::string::npos);
  }
  httplib::Headers many;
  // The names are numbered so that each filler is a different header and not a repeat of one name.
  for (int i = 0; i < 150; ++i) many.emplace("X-Filler-" + std::to_string(i), "1");
  test::HttpResult reply = server.Request("GET", "/api/state", "", many);
  EXPECT_EQ(reply.status, 431);
  EXPECT_EQ(reply.Json()["error"], "The request carries more headers than this program accepts.");
}

TEST(RequestLimits, ABodyThatDribblesInIsCutOffWhenItsTimeIsUp) {
  // The time allowed for reading a request is cut to one second so that the test can exceed it
  // quickly.
  TestServer server([](TestServer& s) { s.Thread().SetRequestReadTime(std::chrono::seconds(1)); });
  RawConnection connection(server.Port());
  connection.Send("POST /api/settings HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                  "Content-Length: 40\r\n\r\n{");
  // One byte at a time, never silent long enough for the read time-out, for longer than allowed.
  for (int i = 0; i < 8; ++i) {
    // Eight pauses of 300 ms make 2.4 seconds, well past the one second allowed. By the end 9 of
    // the 40 announced bytes have been sent, so the request can't be completed and a reply must
    // come from the time limit.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    connection.Send(" ");
  }
  std::string reply = connection.Reply();
  EXPECT_NE(reply.find("HTTP/1.1 408"), std::string::npos) << reply;
  // Cutting off the slow client must not stop the server from answering others.
  EXPECT_EQ(server.Get("/api/state").status, 200);
}

TEST(RequestLimits, TheListenQueueTakesABurstOfClients) {
  TestServer server;
  // Asks the operating system for the real backlog: listening TCP sockets, numeric, without a
  // heading, filtered to this server's port. The number is looked for with a space on both sides
  // so that it can't match inside a longer one.
  platform::SpawnOutcome ss = platform::SpawnProcess("ss", {"-Hltn", "sport = :" + std::to_string(server.Port())}, 10000);
  if (!ss.started || ss.exitCode != 0) GTEST_SKIP() << "ss is not available";
  // For a listening socket the send queue column is the backlog.
  EXPECT_NE(ss.output.find(" " + std::to_string(api::kListenQueue) + " "), std::string::npos) << ss.output;
}

TEST(RequestLimits, EveryReplyCarriesTheSecurityHeaders) {
  TestServer server;
  // The list mixes the page, API routes and a path that is meant to match no route, because the
  // headers have to be on error replies as well as on successful ones.
  for (const char* path : {"/", "/api/state", "/api/no-such-route", "/api/zendri/info"}) {
    test::HttpResult reply = server.Get(path);
    EXPECT_EQ(reply.Header("X-Content-Type-Options"), "nosniff") << path;
    EXPECT_EQ(reply.Header("X-Frame-Options"), "SAMEORIGIN") << path;
    EXPECT_EQ(reply.Header("Referrer-Policy"), "no-referrer") << path;
    // Two directives are looked for inside the policy instead of comparing the whole text, so
    // other directives can change without breaking this test.
    std::string policy = reply.Header("Content-Security-Policy");
    EXPECT_NE(policy.find("default-src 'self'"), std::string::npos) << path;
    EXPECT_NE(policy.find("frame-ancestors 'self'"), std::string::npos) << path;
  }
}

TEST(RequestLimits, CrossSiteBrowserRequestsAreRefusedLikeAForeignOrigin) {
  TestServer server;
  server.PostOk("/api/member", {{"name", "Jane"}, {"phone", "0712345678"}, {"districtID", 0}});
  // An <img src="http://127.0.0.1:18945/api/dispatch-sms"> on another site's page.
  for (const char* site : {"cross-site", "same-site", " Cross-Site "}) {
    test::HttpResult reply = server.Request("GET", "/api/dispatch-sms", "", {{"Sec-Fetch-Site", site}});
    EXPECT_EQ(reply.status, 403) << site;
    EXPECT_EQ(reply.Json()["error"], "Request refused: it came from a page that is not part of this program.");
  }
  // Browsers send "none" when the user opens an address directly, for instance by typing it or
  // from a bookmark, so refusing it would lock people out of the program.
  for (const char* site : {"same-origin", "none"})
    EXPECT_EQ(server.Request("GET", "/api/state", "", {{"Sec-Fetch-Site", site}}).status, 200) << site;
}

TEST(RequestLimits, AServerErrorNeverNamesAFile) {
  TestServer server;
  // A file where the backup folder should be: the backup fails with the folder in its message.
  test::WriteFile(server.Dir().Path() / "blocker", "x");
  // A folder can't be created beneath a regular file, which makes the backup fail in a predictable
  // way without changing any permissions.
  test::HttpResult reply = server.Post(
      "/api/zendri/backup/run-now",
      {{"passphrase", "Harambee2025"}, {"localFolder", server.Dir().Dir() + "blocker/backups"}});
  ASSERT_EQ(reply.status, 500) << reply.body;
  std::string error = reply.Json()["error"];
  EXPECT_EQ(error.find(server.Dir().Dir()), std::string::npos) << error;
  // No slash at all may remain, so even a part of the path left over after the replacement would
  // fail here.
  EXPECT_EQ(error.find('/'), std::string::npos) << error;
  EXPECT_NE(error.find("Could not save backup to [a folder on this computer]"), std::string::npos) << error;
}

}  // namespace
}  // namespace orvela
