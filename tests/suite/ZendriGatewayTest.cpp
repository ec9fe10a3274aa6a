// The suite gateway against the real server: origin/host refusals, shell assets, dispatch of
// "/api/zendri/" paths, fall-through to the ledger routes, and the info and ping replies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "platform/Platform.h"
#include "suite/SuiteRoute.h"
#include "suite/ZendriManager.h"
#include "support/TestServer.h"
#include "base/Codec.h"
#include "base/Text.h"

namespace orvela {
namespace {

using test::TestServer;
const char* const kAppName = "OrvelaVinto \u2014 Church Giving & Harambee Suite";
// Compared byte for byte with the reply body, so member order and spacing count as well as the
// values.
const char* const kNotAvailable = R"({"ok":false,"error":"Requested action is not available."})";

// The first entry backs both the product page and the vault address, and the second is the SMS
// endpoint of last resort. A test that sees one of them in a reply knows that no override was
// applied.
suite::OutsideHosts FakeHosts() {
  return {"http://127.0.0.1:9", "http://127.0.0.1:9/smsapi/v2/sendtext", "help@example.org"};
}

// A server whose manager lives in <temp>/app/ (so "<temp>/common" is the shared folder) and knows
// the outside services only as unreachable local addresses.
struct AppServer {
  // The callback installs a manager built with this server's own port, because the lanPhoneURL in
  // the info reply has to carry the port the test is really talking to.
  TestServer server{[](TestServer& s) {
    s.Thread().SetGateway(std::make_unique<TZendriManager>("orvela-vinto", kAppName, s.Dir().Dir() + "app", s.Port(),
                                                           FakeHosts()));
  }};
  std::filesystem::path App() const { return server.Dir().Path() / "app"; }
  // The cast is unchecked. It holds because the callback above installed a TZendriManager as the
  // gateway.
  TZendriManager& Manager() { return static_cast<TZendriManager&>(*server.Thread().Gateway()); }
};

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string at once, since the pointer from getenv may no longer
    // be valid after setenv or unsetenv changes the variable.
    if (const char* old = std::getenv(name)) old_ = old;
    // Kept apart from old_ so that a variable set to "" is restored as empty, while one that did
    // not exist is removed again.
    had_ = std::getenv(name) != nullptr;
    // A null value means the variable must be absent during the test, whatever the surrounding
    // shell has set.
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, and the destructor reads it again, so the name must outlive this
  // object. The tests here pass string literals.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// Covers an unknown name, a known path with the wrong method (POST on info, DELETE on ping) and a
// path with no GET answer. They share one JSON 404, so a caller cannot tell these cases apart.
TEST(ZendriGatewayTest, UnknownOrUnbuiltSuitePathsAnswerNotAvailable) {
  TestServer srv;
  for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{
           {"GET", "/api/zendri/no-such-thing"},
           {"POST", "/api/zendri/info"},
           {"DELETE", "/api/zendri/sync/ping"},
           {"GET", "/api/zendri/integrations"}}) {
    auto r = srv.Request(method, path, method == "POST" ? "{}" : "");
    EXPECT_EQ(r.status, 404) << method << " " << path;
    EXPECT_EQ(r.body, kNotAvailable) << method << " " << path;
    EXPECT_EQ(r.Header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(r.Header("Cache-Control"), "no-cache");
  }
}

// The error text shows who answered: "Unknown request." comes from the ledger routes, while the
// suite's own refusal reads "Requested action is not available."
TEST(ZendriGatewayTest, OtherPathsFallThroughToTheLedgerRoutes) {
  TestServer srv;
  auto unknown = srv.Get("/api/no-such-route");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.Json()["error"], "Unknown request.");
  auto page = srv.Get("/");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("<title>OrvelaVinto</title>"), std::string::npos);
  // Shell assets answer GET only; another method goes on to the ledger routes.
  auto posted = srv.Request("POST", "/app-icon.png", "{}");
  EXPECT_EQ(posted.status, 404);
  EXPECT_EQ(posted.Json()["error"], "Unknown request.");
}

// With no icon file in the folder the two paths differ: the app icon is drawn as an SVG badge with
// the letter O, while the favicon gets a 404 with an empty body.
TEST(ZendriGatewayTest, AppIconFallsBackToTheBuiltInBadgeAndFaviconTo404) {
  TestServer srv;
  auto icon = srv.Get("/app-icon.png");
  EXPECT_EQ(icon.status, 200);
  EXPECT_EQ(icon.Header("Content-Type"), "image/svg+xml");
  EXPECT_NE(icon.body.find("viewBox=\"0 0 64 64\""), std::string::npos);
  EXPECT_NE(icon.body.find("rx=\"16\""), std::string::npos);
  EXPECT_NE(icon.body.find("fill=\"#047857\""), std::string::npos);
  EXPECT_NE(icon.body.find("x=\"32\" y=\"42\""), std::string::npos);
  EXPECT_NE(icon.body.find("font-weight=\"900\" font-size=\"28\" fill=\"#ffffff\">O</text>"), std::string::npos);
  auto favicon = srv.Get("/favicon.ico");
  EXPECT_EQ(favicon.status, 404);
  EXPECT_EQ(favicon.body, "");
}

TEST(ZendriGatewayTest, AppIconFileIsServedForBothIconPaths) {
  TestServer srv;
  // The length is given because the data holds zero bytes: 8 of PNG signature, 2 zeros and 4
  // letters make 14. Without it the string would end at the first zero, after 8 bytes.
  const std::string png("\x89PNG\r\n\x1a\n\0\0icon", 14);
  // Written once the server already exists, so the icon has to be looked up at request time for
  // the test to pass.
  test::WriteFile(srv.Dir().Path() / "ui" / "app-icon.png", png);
  for (const char* path : {"/app-icon.png", "/favicon.ico"}) {
    auto r = srv.Get(path);
    EXPECT_EQ(r.status, 200) << path;
    EXPECT_EQ(r.Header("Content-Type"), "image/png") << path;
    EXPECT_EQ(r.body, png) << path;
  }
}

TEST(ZendriGatewayTest, ShellFilesComeFromUiThenTheSharedCommonFolder) {
  AppServer app;
  auto& srv = app.server;
  // A missing shell file still answers 200 with its normal content type, and the body is a comment
  // that is valid in both JavaScript and CSS, so the page loads without a failed request.
  auto js = srv.Get("/zendri-shell.js");
  EXPECT_EQ(js.status, 200);
  EXPECT_EQ(js.Header("Content-Type"), "application/javascript; charset=utf-8");
  EXPECT_EQ(js.body, "/* zendri-shell not found */");
  auto css = srv.Get("/zendri-mobile-first.css");
  EXPECT_EQ(css.status, 200);
  EXPECT_EQ(css.Header("Content-Type"), "text/css; charset=utf-8");
  EXPECT_EQ(css.body, "/* zendri-mobile-first.css not found */");

  test::WriteFile(srv.Dir().Path() / "common" / "zendri-shell.js", "window.shared = 1;");
  test::WriteFile(srv.Dir().Path() / "common" / "zendri-mobile-first.css", "body{margin:0}");
  // The stylesheet now exists in both folders with different margins, and the 1px copy from ui
  // must win. The script exists only in common, which proves the second step of the search.
  test::WriteFile(app.App() / "ui" / "zendri-mobile-first.css", "body{margin:1px}");
  EXPECT_EQ(srv.Get("/zendri-shell.js").body, "window.shared = 1;");
  EXPECT_EQ(srv.Get("/zendri-mobile-first.css").body, "body{margin:1px}");
}

TEST(ZendriGatewayTest, PingNamesThisInstallation) {
  TestServer srv;
  // The server's default gateway is a TZendriManager too. The machine id and LAN address depend on
  // the computer running the test, so the expected text takes them from it.
  auto& manager = static_cast<TZendriManager&>(*srv.Thread().Gateway());
  const std::string port = std::to_string(srv.Port());
  auto r = srv.Get("/api/zendri/sync/ping");
  EXPECT_EQ(r.status, 200);
  // The whole body is compared as text, which fixes the member order, the unquoted port number and
  // the dash sent as a plain character rather than as a JSON escape.
  EXPECT_EQ(r.body, "{\"ok\":true,\"appSlug\":\"orvela-vinto\",\"appName\":\"OrvelaVinto \u2014 Church Giving & "
                    "Harambee Suite\",\"version\":\"1.2.0\",\"machineId\":\"" +
                        manager.MachineId() + "\",\"port\":" + port + ",\"lanPhoneURL\":\"http://" +
                        manager.LanAddress() + ":" + port + "/\"}");
}

TEST(ZendriGatewayTest, InfoCarriesIdentityUpdateAndStoredLists) {
  AppServer app;
  auto& srv = app.server;
  test::WriteFile(app.App() / "data" / "zendri_tickets.json", R"([{"ticketRef":"TCK-LOCAL-1","synced":false}])");
  // A stored list that does not parse must come back as an empty array, without failing the reply
  // or disturbing the valid ticket list beside it.
  test::WriteFile(app.App() / "data" / "zendri_notifications.json", "not json");
  auto r = srv.Get("/api/zendri/info");
  ASSERT_EQ(r.status, 200);
  // ordered_json keeps the members as the reply sent them. The plain json type sorts its keys,
  // which would make the order check below meaningless.
  auto info = nlohmann::ordered_json::parse(r.body);
  std::vector<std::string> members;
  for (auto it = info.begin(); it != info.end(); ++it) members.push_back(it.key());
  EXPECT_EQ(members, (std::vector<std::string>{"ok", "appSlug", "appName", "version", "platform", "machineId",
                                               "lanPhoneURL", "productPageURL", "update", "integrations",
                                               "businessProfile", "notifications", "hardware", "smsLogs",
                                               "tickets"}));
  EXPECT_EQ(info["ok"], true);
  EXPECT_EQ(info["appSlug"], "orvela-vinto");
  EXPECT_EQ(info["appName"], kAppName);
  EXPECT_EQ(info["version"], "1.2.0");
  EXPECT_EQ(info["platform"], "linux64");
  EXPECT_TRUE(std::regex_match(info["machineId"].get<std::string>(), std::regex("ZNM-[0-9A-F]{12}")));
  EXPECT_EQ(info["lanPhoneURL"], "http://" + app.Manager().LanAddress() + ":" + std::to_string(srv.Port()) + "/");
  EXPECT_EQ(info["update"], nlohmann::ordered_json::parse(R"({"status":"up_to_date","currentVersion":"1.2.0",
      "latestVersion":"1.2.0","releaseNotes":"","readyToRestart":false})"));
  EXPECT_EQ(info["hardware"], nlohmann::ordered_json::parse(R"({"printers":[],"modems":[]})"));
  EXPECT_EQ(info["notifications"], nlohmann::ordered_json::array());
  EXPECT_EQ(info["smsLogs"], nlohmann::ordered_json::array());
  EXPECT_EQ(info["tickets"][0]["ticketRef"], "TCK-LOCAL-1");
  EXPECT_EQ(info["integrations"]["paystackCurrency"], "KES");
  EXPECT_EQ(info["integrations"]["mspaceEndpoint"], "http://127.0.0.1:9/smsapi/v2/sendtext");
}

TEST(ZendriGatewayTest, ProductPageFollowsTheServiceBaseOverride) {
  AppServer app;
  {
    // The inner block restores the variable before the second guard changes it, so each guard
    // saves the true outside value.
    ScopedEnv env("ZENDRI_API_BASE", nullptr);
    EXPECT_EQ(app.server.Get("/api/zendri/info").Json()["productPageURL"], "http://127.0.0.1:9/apps/orvela-vinto");
  }
  // The manager was built before this is set, so the variable is read on each call. Blanks and the
  // final slash are dropped; otherwise the product page would contain "//apps".
  ScopedEnv env("ZENDRI_API_BASE", "  https://service.example.org/  ");
  EXPECT_EQ(app.Manager().ApiBaseUrl(), "https://service.example.org");
  EXPECT_EQ(app.server.Get("/api/zendri/info").Json()["productPageURL"], "https://service.example.org/apps/orvela-vinto");
  // The backup vault never follows the override.
  EXPECT_EQ(app.Manager().VaultBaseUrl(), "http://127.0.0.1:9");
}

TEST(ZendriManagerTest, SmsEndpointPrefersEnvironmentThenSettingsThenBuiltIn) {
  test::TempDir dir;
  // The slug is trimmed and lower-cased: "Orvela-Vinto " becomes "orvela-vinto".
  TZendriManager manager("Orvela-Vinto ", kAppName, dir.Dir(), 18945, FakeHosts());
  EXPECT_EQ(manager.Slug(), "orvela-vinto");
  nlohmann::ordered_json settings = {{"mspaceEndpoint", " https://sms.example.org/send/ "}};
  // An endpoint of blanks alone counts as not set and falls through to the built-in address, just
  // as null settings do.
  nlohmann::ordered_json blank = {{"mspaceEndpoint", "  "}};
  {
    ScopedEnv env("ZENDRI_MSPACE_URL", nullptr);
    EXPECT_EQ(manager.MspaceEndpointUrl(&settings), "https://sms.example.org/send");
    EXPECT_EQ(manager.MspaceEndpointUrl(&blank), "http://127.0.0.1:9/smsapi/v2/sendtext");
    EXPECT_EQ(manager.MspaceEndpointUrl(nullptr), "http://127.0.0.1:9/smsapi/v2/sendtext");
  }
  // A trailing backslash is stripped like a slash, and the environment wins even though the
  // settings hold a usable address.
  ScopedEnv env("ZENDRI_MSPACE_URL", "http://127.0.0.1:5000/smsapi/v2/sendtext\\");
  EXPECT_EQ(manager.MspaceEndpointUrl(&settings), "http://127.0.0.1:5000/smsapi/v2/sendtext");
}

TEST(ZendriManagerTest, MachineIdFollowsTheProgramFolder) {
  test::TempDir one;
  test::TempDir two;
  TZendriManager a("orvela-vinto", kAppName, one.Dir(), 18945);
  // Same folder but another port: the id must not change, since it depends on the folder and not
  // on the port.
  TZendriManager again("orvela-vinto", kAppName, one.Dir(), 18946);
  TZendriManager b("orvela-vinto", kAppName, two.Dir(), 18945);
  EXPECT_EQ(a.MachineId(), again.MachineId());
  EXPECT_NE(a.MachineId(), b.MachineId());
  // "ZNM-" and 12 hexadecimal digits: 4 + 12 = 16.
  EXPECT_EQ(a.MachineId().size(), 16u);
  // The folders the suite writes into exist from the start.
  for (const char* folder : {"data", "updates", "backups"}) EXPECT_TRUE(std::filesystem::is_directory(one.Path() / folder));
}

TEST(ZendriManagerTest, LanAddressIsAPrivateAddressOrLoopback) {
  test::TempDir dir;
  TZendriManager manager("orvela-vinto", kAppName, dir.Dir(), 18945);
  const std::string found = platform::FirstLanIPv4();
  // The address differs between machines, so the expected value comes from the platform call, with
  // loopback standing in when it finds none.
  EXPECT_EQ(manager.LanAddress(), found.empty() ? "127.0.0.1" : found);
  EXPECT_TRUE(std::regex_match(manager.LanAddress(), std::regex(R"((192\.168\.|10\.|172\.|127\.0\.0\.1).*)")));
}

TEST(ZendriManagerTest, TextUtilities) {
  // The published SHA-256 results for "abc" and for empty input.
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // The two literals join into "352099012": the digits keep their order and everything between
  // them is dropped.
  EXPECT_EQ(DigitsOnly("35-209 90x1 2"), "35209901" "2");
  EXPECT_EQ(DigitsOnly("none"), "");
}

TEST(ZendriManagerTest, QueryMembersAreRawFirstMatchesWithoutCase) {
  ApiRequest http;
  http.query = "a=1&Reference=T%2041&reference=second&empty=&flag";
  SuiteRequest request{http};
  // Two rules at once: the name matches without regard to case and the first match wins over
  // "second", while the value stays undecoded, with %20 left for the caller.
  EXPECT_EQ(request.QueryValue("reference"), "T%2041");
  EXPECT_EQ(request.QueryValue("A"), "1");
  EXPECT_EQ(request.QueryValue("empty"), "");
  // A name without "=" reads as "", the same as an empty value or a missing name, so QueryValue
  // cannot tell whether a member was present.
  EXPECT_EQ(request.QueryValue("flag"), "");
  EXPECT_EQ(request.QueryValue("missing"), "");
}

}  // namespace
}  // namespace orvela
