// The outbound HTTP runner against a fake server on 127.0.0.1, and the local process runner.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/Log.h"
#include "suite/HttpRunner.h"
#include "support/FakeServer.h"
#include "support/TempDir.h"

namespace orvela::suite {
namespace {

using test::FakeServer;

// Each test gets its own fake server, so Seen() holds just the requests of that test. Routes are
// registered before Start(), and each one stands for one kind of reply the runner has to cope
// with.
class HttpRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
      // The padding at both ends shows whether the runner trims: "  echoed POST\r\n" has to come
      // back as "echoed POST".
      res.set_content("  echoed " + req.method + "\r\n", "text/plain");
    };
    auto& http = fake_.Http();
    http.Get("/echo", echo);
    http.Post("/echo", echo);
    http.Put("/echo", echo);
    http.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    http.Get("/marker", [](const httplib::Request&, httplib::Response& res) {
      res.status = 201;
      // The body imitates a status marker with a number, 999, that differs from the real status
      // 201, so a runner that read its status out of the text would be caught.
      res.set_content("note: __ZND_HTTP__:999 is just text\n", "text/plain");
    });
    http.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content(R"({"error":"no such thing"})", "application/json");
    });
    http.Post("/broken", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("server fault", "text/plain");
    });
    http.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo"); });
    http.Get("/file.bin", [](const httplib::Request&, httplib::Response& res) {
      // The count of 8 keeps the NUL and what follows it; without it the string would end after
      // "BIN".
      res.set_content(std::string("BIN\0DATA", 8), "application/octet-stream");
    });
    fake_.Start();
  }
  std::string Url(const std::string& path) const { return fake_.Base() + path; }

  FakeServer fake_;
};

// The reply shows only the method, so the rest of the request is checked from what the server
// recorded.
TEST_F(HttpRunnerTest, LowerCaseMethodIsSentUpperCaseWithBodyAndFixedHeaders) {
  HttpResult r = HttpRequest("post", Url("/echo"), R"({"a":1})", "application/json", "application/json");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "echoed POST");  // trimmed at both ends
  auto seen = fake_.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].body, R"({"a":1})");
  EXPECT_EQ(seen[0].Header("Content-Type"), "application/json");
  EXPECT_EQ(seen[0].Header("Accept"), "application/json");
  EXPECT_EQ(seen[0].Header("User-Agent"), "ZendriSuite/1.2.0 (" + std::string(kOsTag) + ")");
}

// The body and its content type are dropped together: a Content-Type with nothing behind it would
// describe a body that never comes.
TEST_F(HttpRunnerTest, GetNeverSendsTheBodyItIsGiven) {
  HttpResult r = HttpRequest("get", Url("/echo"), "should not travel", "text/plain", "");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.body, "echoed GET");
  auto seen = fake_.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].body, "");
  EXPECT_FALSE(seen[0].HasHeader("Content-Type"));
}

// A content type is given here, yet it goes out only when there is a body for it to describe.
TEST_F(HttpRunnerTest, EmptyPostSendsNoBodyAndNoContentType) {
  HttpResult r = HttpRequest("POST", Url("/echo"), "", "application/json", "");
  EXPECT_TRUE(r.ok);
  auto seen = fake_.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].body, "");
  EXPECT_FALSE(seen[0].HasHeader("Content-Type"));
}

// Both the empty string and the one made of spaces count as blank. The two real entries come after
// them, so this also shows that a blank entry does not end the list.
TEST_F(HttpRunnerTest, BlankHeaderEntriesAreSkippedOthersSentAsGiven) {
  HttpResult r = HttpRequest("PUT", Url("/echo"), "x", "", "", {"", "   ", "X-Room: AB12", "Authorization: Bearer k"});
  EXPECT_TRUE(r.ok);
  auto seen = fake_.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "PUT");
  EXPECT_EQ(seen[0].Header("X-Room"), "AB12");
  EXPECT_EQ(seen[0].Header("Authorization"), "Bearer k");
  // libcurl sends an Accept header of its own when none is set, so the header may be present; it
  // just must not be the JSON one.
  EXPECT_FALSE(seen[0].HasHeader("Accept") && seen[0].Header("Accept") == "application/json");
}

// A 204 has a status but no body. That is a complete answer for HttpRequest, while HttpJson needs
// a body it can parse and so reports failure.
TEST_F(HttpRunnerTest, NoContentIsOkForRequestButNotForJson) {
  HttpResult plain = HttpRequest("GET", Url("/empty"), "", "", "");
  EXPECT_TRUE(plain.ok);
  EXPECT_EQ(plain.status, 204);
  EXPECT_EQ(plain.body, "");
  HttpResult json = HttpJson("GET", Url("/empty"), "");
  EXPECT_FALSE(json.ok);
}

TEST_F(HttpRunnerTest, BodyHoldingTheStatusMarkerTextComesBackWhole) {
  HttpResult r = HttpRequest("GET", Url("/marker"), "", "", "");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.status, 201);
  EXPECT_EQ(r.body, "note: __ZND_HTTP__:999 is just text");
}

// Here ok means that a reply arrived, not that the server was content. Callers have to look at the
// status to tell a 404 or 500 from a success, and the body is kept so that they can read the
// server's reason.
TEST_F(HttpRunnerTest, ErrorStatusRepliesAreOkWithTheirStatusAndBody) {
  struct Case {
    const char* method;
    const char* path;
    int status;
    const char* body;
  };
  for (const Case& c : {Case{"GET", "/missing", 404, R"({"error":"no such thing"})"},
                        Case{"POST", "/broken", 500, "server fault"}}) {
    HttpResult r = HttpRequest(c.method, Url(c.path), "{}", "application/json", "");
    EXPECT_TRUE(r.ok) << c.path;
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_EQ(r.body, c.body) << c.path;
  }
}

// The status and body are those of /echo, the end of the chain, and the 302 from /moved is not
// seen by the caller.
TEST_F(HttpRunnerTest, RedirectsAreFollowed) {
  HttpResult r = HttpRequest("GET", Url("/moved"), "", "", "");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "echoed GET");
}

TEST_F(HttpRunnerTest, RefusedConnectionIsNotOkAndCarriesTheErrorText) {
  const std::string url = Url("/echo");
  // Once the server has stopped, its port no longer accepts connections, which gives a refusal
  // without relying on some fixed port being free.
  fake_.Stop();
  HttpResult r = HttpRequest("GET", url, "", "", "");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.status, 0);
  // Code 7 is curl's "could not connect". With status 0 there is no server reply, so the body
  // carries curl's own error text instead.
  EXPECT_NE(r.body.find("curl: (7)"), std::string::npos) << r.body;
  EXPECT_FALSE(HttpJson("POST", url, "{}").ok);
}

// Secrets are placed in the query, the user name part, the fragment, the path and the body. The
// log line must still name the host and enough of the path to tell which service failed.
TEST_F(HttpRunnerTest, FailedRequestIsLoggedWithoutSecrets) {
  const std::string base = Url("");
  fake_.Stop();
  const std::string hostAndPort = base.substr(std::string("http://").size());
  struct Case {
    std::string url;
    std::string logged;  // the address as the log line shows it
  };
  const Case cases[] = {
      {base + "/echo?token=SECRET-1", base + "/echo"},
      {"http://clerk:SECRET-2@" + hostAndPort + "/send#SECRET-3", base + "/send"},
      {base + "/smsapi/v2/sendtext/apikey=SECRET-4/username=u", base + "/smsapi/v2/sendtext/..."},
  };
  test::TempDir logDir;
  log::OpenFile(logDir.Dir() + "orvela_vinto.log");
  for (const Case& c : cases) EXPECT_FALSE(HttpRequest("POST", c.url, "SECRET-BODY", "text/plain", "").ok);
  // The log is closed before it is read back, and the checks then work on the finished text.
  log::CloseFile();
  std::string text = test::ReadFile(logDir.Path() / "orvela_vinto.log");
  for (const Case& c : cases)
    EXPECT_NE(text.find("ERROR HTTP POST " + c.logged + " failed: curl: (7)"), std::string::npos) << text;
  // Every planted value starts with SECRET, the body included, so this one search covers them all.
  EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
}

// The file scheme is one libcurl can itself support, so the refusal has to be made for the scheme
// and not left to a failed transfer.
TEST_F(HttpRunnerTest, NonWebSchemesAreRefused) {
  HttpResult r = HttpRequest("GET", "file:///etc/hostname", "", "", "");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.status, 0);
}

TEST_F(HttpRunnerTest, DownloadSavesTheResource) {
  test::TempDir dir;
  const std::string dest = dir.Dir() + "update.bin";
  ASSERT_TRUE(DownloadFile(Url("/file.bin"), dest));
  // Comparing all 8 bytes proves that the NUL survived; a download treated as text could stop at
  // "BIN".
  EXPECT_EQ(test::ReadFile(dest), std::string("BIN\0DATA", 8));
  EXPECT_FALSE(std::filesystem::exists(dest + ".part"));
}

// A 404 is an ok reply for HttpRequest, but saving its error page as update.bin would pass it off
// as the resource, so DownloadFile has to look at the status as well.
TEST_F(HttpRunnerTest, DownloadOfAnErrorPageFailsAndLeavesNoFile) {
  test::TempDir dir;
  const std::string dest = dir.Dir() + "update.bin";
  EXPECT_FALSE(DownloadFile(Url("/missing"), dest));
  EXPECT_FALSE(std::filesystem::exists(dest));
  // An empty folder also rules out a partial file left under some other name.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// Output plays no part in ok: the run that exits with 3 fails but still hands back "failed", and
// the silent run that exits with 0 succeeds.
TEST(RunProcessTest, ExitCodeDecidesOk) {
  struct Case {
    const char* script;
    bool ok;
    const char* output;
  };
  for (const Case& c : {Case{"echo done", true, "done"}, Case{"echo failed; exit 3", false, "failed"},
                        Case{"exit 0", true, ""}}) {
    ProcessResult r = RunProcess("sh", {"-c", c.script}, 5000);
    EXPECT_EQ(r.ok, c.ok) << c.script;
    EXPECT_EQ(r.output, c.output) << c.script;
  }
}

TEST(RunProcessTest, StandardErrorJoinsOutputAndIsTrimmed) {
  // The shell writes "  out\nerr\n\n". Only the outer whitespace goes, so the line break between
  // the two streams stays.
  ProcessResult r = RunProcess("sh", {"-c", "echo '  out'; echo err 1>&2; echo"}, 5000);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.output, "out\nerr");
}

// printf repeats its format for each argument, so every | ends one argument and the empty one
// shows up as "||". The text $HOME;ls comes back as it was given, which shows that no shell reads
// the arguments on the way.
TEST(RunProcessTest, ArgumentsReachTheProgramUnchanged) {
  ProcessResult r = RunProcess("printf", {"%s|", "two words", "say \"hi\"", "", "it's", "$HOME;ls"}, 5000);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.output, "two words|say \"hi\"||it's|$HOME;ls|");
}

// The limit is 300 ms and the grandchild would write the marker after 2 s. The 3 s wait that
// follows passes that moment, so a missing marker means the grandchild was ended and not merely
// late.
TEST(RunProcessTest, TimeOutEndsTheProgramAndItsChildrenAndFails) {
  test::TempDir dir;
  const std::string marker = dir.Dir() + "still-running";
  // The child starts a grandchild that would write the marker later; the time-out must end both.
  ProcessResult r = RunProcess("sh", {"-c", "echo started; (sleep 2; touch '" + marker + "') & sleep 30"}, 300);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.output, "started");
  ProcessResult wait = RunProcess("sleep", {"3"}, 0);  // no limit: runs to its end
  EXPECT_TRUE(wait.ok);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

// Covers both ways of naming a program: a full path that does not exist and a bare name that is
// not found on PATH.
TEST(RunProcessTest, MissingProgramFailsWithNoOutput) {
  ProcessResult r = RunProcess("/nonexistent/tool", {"x"}, 1000);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.output, "");
  EXPECT_FALSE(RunProcess("no-such-program-anywhere", {}, 1000).ok);
}

}  // namespace
}  // namespace orvela::suite
