// The suite gateway against the real server: origin/host refusals, shell assets, dispatch of
// "/api/zendri/" paths, fall-through to the ledger routes, and the info and ping replies.
#include <gtest/gtest.h>

#include <regex>

#include "support/ScopedEnv.h"
#include "support/TestServer.h"

namespace orvela {
namespace {

using test::ScopedEnv;
using test::TestServer;
const char* const kAppName = "OrvelaVinto \u2014 Church Giving & Harambee Suite";
// Compared as raw text, so it fixes the order of the members too. The ledger routes answer with a
// different error, which lets the tests tell who replied.
const char* const kNotAvailable = R"({"ok":false,"error":"Requested action is not available."})";

// The first address returns as the base of productPageURL and of the vault, the second as
// mspaceEndpoint in the info reply.
suite::OutsideHosts FakeHosts() {
  return {"http://127.0.0.1:9", "http://127.0.0.1:9/smsapi/v2/sendtext", "help@example.org", {}, "payer@example.org"};
}

// A server whose suite lives in <temp>/app/ (so "<temp>/common" is the shared folder) and knows
// the outside services only as unreachable local addresses.
struct AppServer {
  TestServer server{[](TestServer& s) { s.UseSuite(s.Dir().Dir() + "app", FakeHosts()); }};
  std::filesystem::path App() const { return server.Dir().Path() / "app"; }
  const SuiteContext& Context() { return server.Context(); }
};

// A known path asked with the wrong method gets the same 404 as an unknown one, not a 405: info
// and ping answer GET in later tests, yet POST and DELETE on them end here.
TEST(SuiteGatewayTest, UnknownOrUnbuiltSuitePathsAnswerNotAvailable) {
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

TEST(SuiteGatewayTest, OtherPathsFallThroughToTheLedgerRoutes) {
  TestServer srv;
  auto unknown = srv.Get("/api/no-such-route");
  EXPECT_EQ(unknown.status, 404);
  // The wording shows that the ledger routes gave this 404 and not the suite gateway.
  EXPECT_EQ(unknown.Json()["error"], "Unknown request.");
  auto page = srv.Get("/");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("<title>OrvelaVinto</title>"), std::string::npos);
  // Shell assets answer GET only; another method goes on to the ledger routes.
  auto posted = srv.Request("POST", "/app-icon.png", "{}");
  EXPECT_EQ(posted.status, 404);
  EXPECT_EQ(posted.Json()["error"], "Unknown request.");
}

TEST(SuiteGatewayTest, AppIconFallsBackToTheBuiltInBadgeAndFaviconTo404) {
  TestServer srv;
  auto icon = srv.Get("/app-icon.png");
  EXPECT_EQ(icon.status, 200);
  // The content type follows what is sent, not the .png in the path: with no icon file the reply
  // is a drawn SVG.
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

TEST(SuiteGatewayTest, AppIconFileIsServedForBothIconPaths) {
  TestServer srv;
  // The length is given because the data holds NUL bytes: a plain C string would stop after 8
  // bytes, while the 14 cover the signature, two NULs and "icon".
  const std::string png("\x89PNG\r\n\x1a\n\0\0icon", 14);
  test::WriteFile(srv.Dir().Path() / "ui" / "app-icon.png", png);
  for (const char* path : {"/app-icon.png", "/favicon.ico"}) {
    auto r = srv.Get(path);
    EXPECT_EQ(r.status, 200) << path;
    // One PNG file serves both paths, so the favicon is sent as PNG despite its .ico name.
    EXPECT_EQ(r.Header("Content-Type"), "image/png") << path;
    EXPECT_EQ(r.body, png) << path;
  }
}

TEST(SuiteGatewayTest, ShellFilesComeFromUiThenTheSharedCommonFolder) {
  AppServer app;
  auto& srv = app.server;
  auto js = srv.Get("/zendri-shell.js");
  // A missing file still answers 200 with a comment as its body, which is valid JavaScript or CSS,
  // so a page that includes it gets no load error.
  EXPECT_EQ(js.status, 200);
  EXPECT_EQ(js.Header("Content-Type"), "application/javascript; charset=utf-8");
  EXPECT_EQ(js.body, "/* zendri-shell not found */");
  auto css = srv.Get("/zendri-mobile-first.css");
  EXPECT_EQ(css.status, 200);
  EXPECT_EQ(css.Header("Content-Type"), "text/css; charset=utf-8");
  EXPECT_EQ(css.body, "/* zendri-mobile-first.css not found */");

  // Written while the server runs: the next requests must find the files rather than repeat the
  // earlier replies.
  test::WriteFile(srv.Dir().Path() / "common" / "zendri-shell.js", "window.shared = 1;");
  test::WriteFile(srv.Dir().Path() / "common" / "zendri-mobile-first.css", "body{margin:0}");
  test::WriteFile(app.App() / "ui" / "zendri-mobile-first.css", "body{margin:1px}");
  EXPECT_EQ(srv.Get("/zendri-shell.js").body, "window.shared = 1;");
  // Both folders hold this stylesheet now, with margins 0 and 1px; getting 1px shows that ui wins.
  EXPECT_EQ(srv.Get("/zendri-mobile-first.css").body, "body{margin:1px}");
}

TEST(SuiteGatewayTest, PingNamesThisInstallation) {
  TestServer srv;
  const SuiteContext& context = srv.Context();
  const std::string port = std::to_string(srv.Port());
  auto r = srv.Get("/api/zendri/sync/ping");
  EXPECT_EQ(r.status, 200);
  // The whole body is compared, so the member order and the bare number for the port are part of
  // the check. The machine ID and address differ between computers and therefore come from the
  // context.
  EXPECT_EQ(r.body, "{\"ok\":true,\"appSlug\":\"orvela-vinto\",\"appName\":\"OrvelaVinto \u2014 Church Giving & "
                    "Harambee Suite\",\"version\":\"1.2.0\",\"machineId\":\"" +
                        context.MachineId() + "\",\"port\":" + port + ",\"lanPhoneURL\":\"http://" +
                        context.LanAddress() + ":" + port + "/\"}");
}

TEST(SuiteGatewayTest, InfoCarriesIdentityUpdateAndStoredLists) {
  AppServer app;
  auto& srv = app.server;
  test::WriteFile(app.App() / "data" / "zendri_tickets.json", R"([{"ticketRef":"TCK-LOCAL-1","synced":false}])");
  // Damaged on purpose: the info reply must still be a 200, with an empty notifications list.
  test::WriteFile(app.App() / "data" / "zendri_notifications.json", "not json");
  auto r = srv.Get("/api/zendri/info");
  ASSERT_EQ(r.status, 200);
  // ordered_json keeps members as they arrive; plain json would sort them by name and the order
  // check below would mean nothing.
  auto info = nlohmann::ordered_json::parse(r.body);
  std::vector<std::string> members;
  for (auto it = info.begin(); it != info.end(); ++it) members.push_back(it.key());
  EXPECT_EQ(members, (std::vector<std::string>{"ok", "appSlug", "appName", "version", "platform", "machineId",
                                               "lanPhoneURL", "productPageURL", "update", "integrations",
                                               "businessProfile", "notifications", "hardware", "smsLogs",
                                               "tickets", "lanPhoneQR"}));
  EXPECT_EQ(info["ok"], true);
  EXPECT_EQ(info["appSlug"], "orvela-vinto");
  EXPECT_EQ(info["appName"], kAppName);
  EXPECT_EQ(info["version"], "1.2.0");
  EXPECT_EQ(info["platform"], "linux64");
  // regex_match has to cover the whole string, so exactly 12 upper-case hexadecimal digits must
  // follow the prefix.
  EXPECT_TRUE(std::regex_match(info["machineId"].get<std::string>(), std::regex("ZNM-[0-9A-F]{12}")));
  EXPECT_EQ(info["lanPhoneURL"], "http://" + app.Context().LanAddress() + ":" + std::to_string(srv.Port()) + "/");
  EXPECT_EQ(info["update"], nlohmann::ordered_json::parse(R"({"status":"up_to_date","currentVersion":"1.2.0",
      "latestVersion":"1.2.0","releaseNotes":"","readyToRestart":false})"));
  EXPECT_EQ(info["hardware"], nlohmann::ordered_json::parse(R"({"printers":[],"modems":[]})"));
  EXPECT_EQ(info["notifications"], nlohmann::ordered_json::array());
  EXPECT_EQ(info["smsLogs"], nlohmann::ordered_json::array());
  EXPECT_EQ(info["tickets"][0]["ticketRef"], "TCK-LOCAL-1");
  // No integration settings were written, so these two values are defaults; the endpoint comes
  // from FakeHosts.
  EXPECT_EQ(info["integrations"]["paystackCurrency"], "KES");
  EXPECT_EQ(info["integrations"]["mspaceEndpoint"], "http://127.0.0.1:9/smsapi/v2/sendtext");
}

TEST(SuiteGatewayTest, ProductPageFollowsTheServiceBaseOverride) {
  AppServer app;
  {
    ScopedEnv env("ZENDRI_API_BASE", nullptr);
    EXPECT_EQ(app.server.Get("/api/zendri/info").Json()["productPageURL"], "http://127.0.0.1:9/apps/orvela-vinto");
  }
  // The blanks around the value and its trailing slash must go; a slash left in would be doubled
  // in the product page address. The server is already running, so the variable has to be read at
  // the time of use.
  ScopedEnv env("ZENDRI_API_BASE", "  https://service.example.org/  ");
  EXPECT_EQ(app.Context().Addresses().ApiBaseUrl(), "https://service.example.org");
  EXPECT_EQ(app.server.Get("/api/zendri/info").Json()["productPageURL"], "https://service.example.org/apps/orvela-vinto");
  // The backup vault never follows the override.
  EXPECT_EQ(app.Context().Addresses().VaultBaseUrl(), "http://127.0.0.1:9");
}

}  // namespace
}  // namespace orvela
