// Pages of other sites and hostile host names are refused before anything else; the interface at
// 127.0.0.1, a phone at the LAN address and tools without an Origin header are not.
#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "suite/OriginCheck.h"
#include "support/TestServer.h"

namespace orvela {
namespace {

using test::TestServer;

TEST(OriginCheckTest, CrossSiteAndRebindingRequestsAreRefusedEverywhere) {
  TestServer srv;
  const std::string port = std::to_string(srv.Port());
  const std::string local = "127.0.0.1:" + port;
  struct Case {
    std::string host;
    std::string origin;  // "" = no Origin header
    bool refused;
  };
  const std::string ownName = platform::HostName();
  std::vector<Case> cases = {
      {local, "", false},
      {local, "http://" + local, false},
      {"localhost:" + port, "http://localhost:" + port, false},
      {"192.168.1.20:" + port, "http://192.168.1.20:" + port, false},  // a phone on the LAN
      {"[::1]:" + port, "", false},
      {local, "http://evil.example.com", true},
      {local, "http://127.0.0.1:1", true},
      {local, "null", true},
      {"evil.example.com:" + port, "", true},  // DNS rebinding: the name now points here
      {"evil.example.com:" + port, "http://evil.example.com:" + port, true},
  };
  // Without a known computer name these cases would have an empty host, so they are left out.
  if (!ownName.empty()) {
    cases.push_back({ownName + ":" + port, "", false});
    cases.push_back({ownName + ".local:" + port, "http://" + ownName + ".local:" + port, false});
  }
  // An API route, an unknown route and a static file show that the check comes before routing.
  for (const char* path : {"/api/zendri/sync/ping", "/api/no-such-route", "/app-icon.png"}) {
    for (const Case& c : cases) {
      httplib::Headers headers = {{"Host", c.host}};
      // A missing Origin and an empty one are different requests, so the header is added only when
      // the case has a value.
      if (!c.origin.empty()) headers.emplace("Origin", c.origin);
      auto r = srv.Request("GET", path, "", headers);
      std::string label = std::string(path) + " host=" + c.host + " origin=" + c.origin;
      if (c.refused) {
        EXPECT_EQ(r.status, 403) << label;
        auto body = r.Json();
        EXPECT_EQ(body["ok"], false) << label;
        EXPECT_TRUE(body["error"].is_string() && !body["error"].get<std::string>().empty()) << label;
      } else {
        // Only 403 is ruled out, because the unknown route may fail in its own way.
        EXPECT_NE(r.status, 403) << label;
      }
    }
  }
}

TEST(OriginCheckTest, RefusalBlocksWritesToo) {
  TestServer srv;
  auto r = srv.Request("POST", "/api/zendri/integrations", R"({"paystackPublicKey":"pk_evil"})",
                       {{"Origin", "http://evil.example.com"}});
  EXPECT_EQ(r.status, 403);
  // The status alone would not show whether the save ran before the refusal; the missing file
  // does.
  EXPECT_FALSE(std::filesystem::exists(srv.Dir().Path() / "data" / "zendri_integrations.json"));
}

// The brackets of an IPv6 address stay, since its own colons would otherwise be mixed up with the
// one before the port.
TEST(OriginCheckTest, HostPartDropsThePortAndCase) {
  EXPECT_EQ(suite::HostWithoutPort("LocalHost:18945"), "localhost");
  EXPECT_EQ(suite::HostWithoutPort("[::1]:18945"), "[::1]");
  EXPECT_EQ(suite::HostWithoutPort("10.0.0.7"), "10.0.0.7");
  EXPECT_TRUE(suite::IsLocalHostName("10.0.0.7"));
  // Starting with an address is not enough: this is a DNS name and could lead anywhere.
  EXPECT_FALSE(suite::IsLocalHostName("10.0.0.7.nip.io"));
  EXPECT_FALSE(suite::IsLocalHostName(""));
}

}  // namespace
}  // namespace orvela
