/*
 * Checks the decisions made as the program starts: whether to run without a window, which port to
 * use, where the server answers, and which folder and icon belong to the program. Three of the
 * tests run tables of inputs and print the input on a failure. The headless tests share the
 * process environment, so their fixture clears it around each test; the server and icon tests use
 * a real listener and a temporary folder.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "app/DesktopHost.h"
#include "app/Startup.h"
#include "support/FakeServer.h"
#include "support/TempDir.h"
#include "support/TestServer.h"

namespace orvela::app {
namespace {

class HeadlessEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    // Linux environment names are case-sensitive, so the two spellings are separate variables and
    // both must go.
    unsetenv("ZENDRI_HEADLESS");
    unsetenv("zendri_headless");
  }
  void TearDown() override { SetUp(); }
};

TEST_F(HeadlessEnv, SwitchesInAnyCaseWithBlanksStartHeadless) {
  struct Case {
    std::vector<std::string> args;
    bool headless;
  };
  const Case cases[] = {
      {{"  --SERVER-ONLY  "}, true}, {{"--headless"}, true},     {{"--Headless-Server"}, true},
      {{"--port", "19001", "--headless"}, true}, {{}, false},   {{"--headlessly"}, false},
      {{"headless"}, false},         {{"--server only"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsHeadlessRequested(c.args), c.headless) << ::testing::PrintToString(c.args);
}

TEST_F(HeadlessEnv, EnvironmentVariableMustBeExactlyOne) {
  struct Case {
    const char* name;
    const char* value;
    bool headless;
  };
  const Case cases[] = {
      {"ZENDRI_HEADLESS", "1", true},     {"zendri_headless", "1", true},  {"ZENDRI_HEADLESS", " 1", false},
      {"ZENDRI_HEADLESS", "true", false}, {"ZENDRI_HEADLESS", "yes", false}, {"ZENDRI_HEADLESS", "1 ", false},
  };
  for (const Case& c : cases) {
    // Clears the previous case's variable. Otherwise the lower-case name set to "1" by the second
    // case would still be there in the third and make its " 1" look accepted.
    SetUp();
    setenv(c.name, c.value, 1);
    EXPECT_EQ(IsHeadlessRequested({}), c.headless) << c.name << "='" << c.value << "'";
  }
}

TEST(Startup, ParsePortFromUrl) {
  struct Case {
    const char* url;
    uint16_t expected;
  };
  // Ports 0 and 65536 lie outside 1 to 65535 and so give the fallback, 19000. The second colon in
  // the sixth case belongs to the path and is not taken for a port.
  const Case cases[] = {
      {"http://127.0.0.1:18945/", 18945}, {"http://127.0.0.1/", 19000},      {"http://127.0.0.1:0/", 19000},
      {"http://127.0.0.1:65536/", 19000}, {"http://127.0.0.1:65535", 65535}, {"127.0.0.1:8080/x:9", 8080},
      {"http://host: 81 /", 81},          {"http://host:abc/", 19000},       {"", 19000},
  };
  for (const Case& c : cases) EXPECT_EQ(ParsePortFromUrl(c.url, 19000), c.expected) << c.url;
}

TEST(Startup, PortSwitch) {
  EXPECT_EQ(PortFromArgs({}), 18945);
  EXPECT_EQ(PortFromArgs({"--port", "19010"}), 19010);
  EXPECT_EQ(PortFromArgs({"--port", "0"}), 18945);
  EXPECT_EQ(PortFromArgs({"--port"}), 18945);
}

TEST(Startup, WaitForServerUrlFindsTheListeningPortAndFallsBack) {
  test::FakeServer server;
  server.Start();
  std::string url = server.Base() + "/";
  EXPECT_EQ(WaitForServerUrl(url, 6500), url);
  server.Stop();
  // Nothing listens on a closed port's neighbourhood within a tiny budget: the base URL comes back.
  std::string base = "http://127.0.0.1:1/";
  EXPECT_EQ(WaitForServerUrl(base, 40), base);
}

TEST(Startup, AppDirEndsInSeparator) {
  EXPECT_EQ(FolderOf("/opt/orvela/orvela-vinto"), "/opt/orvela/");
  std::string dir = AppDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
}

// Each step adds a file and keeps the earlier ones, so the results prove precedence:
// ui/app-icon.ico beats an icon in the program folder, which beats another icon in ui.
TEST(Startup, FindAppIconOrder) {
  test::TempDir dir;
  EXPECT_EQ(FindAppIcon(dir.Dir()), "");
  test::WriteFile(dir.Path() / "ui" / "other.ico", "i");
  EXPECT_EQ(FindAppIcon(dir.Dir()), dir.Dir() + "ui/other.ico");
  test::WriteFile(dir.Path() / "top.ico", "i");
  EXPECT_EQ(FindAppIcon(dir.Dir()), dir.Dir() + "top.ico");
  test::WriteFile(dir.Path() / "ui" / "app-icon.ico", "i");
  EXPECT_EQ(FindAppIcon(dir.Dir()), dir.Dir() + "ui/app-icon.ico");
}

}  // namespace
}  // namespace orvela::app
