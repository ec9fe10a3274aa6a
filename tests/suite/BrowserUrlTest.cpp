/*
 * Pins down which addresses may reach the desktop's browser, first through the direct check and
 * then through the HTTP endpoint. The endpoint test puts a temporary folder at the front of PATH,
 * so its own xdg-open script is found before a real one, and the script appends each argument it
 * gets to opened.txt beside itself. Refused addresses are judged by their reply and the accepted
 * one by that file. Another process writes the file, so the test polls for it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "suite/BrowserUrl.h"
#include "support/Eventually.h"
#include "support/ScopedEnv.h"
#include "support/TestServer.h"

namespace orvela::suite {
namespace {

TEST(BrowserUrl, OnlyPlainWebAddressesMayBeOpened) {
  struct Case {
    std::string url;
    bool openable;
  };
  // The entry with a NUL gives its length, 24, because a plain literal would end at the NUL and
  // leave an acceptable address.
  const Case cases[] = {
      {"https://checkout.paystack.com/abc", true},
      {"  HTTP://Example.test/x?y=1&z=2  ", true},
      {"https://www.paypal.com/checkoutnow?token=5O190127TN364715T", true},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"ftp://example.test/", false},
      {"//example.test/", false},
      {"https:/example.test", false},
      {"", false},
      {"https://example.test/a'b", false},
      {"https://example.test/a\"b", false},
      {"https://example.test/$(reboot)", false},
      {"https://example.test/`id`", false},
      {"https://example.test/a\nb", false},
      {std::string("https://example.test/a\0b", 24), false},
      {"https://example.test/\x7f", true},  // DEL is not a control character here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(IsOpenableUrl(c.url), c.openable);
  }
  EXPECT_FALSE(OpenInBrowser("javascript:alert(1)"));
}

// The open-url endpoint hands an accepted address to xdg-open as one argument; here xdg-open is a
// script on PATH that records what it was given.
TEST(BrowserUrl, TheEndpointOpensOnlyAcceptedAddresses) {
  test::TempDir bin;
  test::WriteFile(bin.Path() / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/opened.txt\"\n");
  std::filesystem::permissions(bin.Path() / "xdg-open", std::filesystem::perms::owner_all);
  // The old PATH stays behind the new folder because the script itself needs dirname.
  test::ScopedEnv path("PATH", bin.Dir() + ":" + std::getenv("PATH"));
  test::TestServer server;
  for (const char* refused : {"javascript:alert(1)", "file:///etc/passwd", "https://example.test/it's"}) {
    auto res = server.Post("/api/zendri/open-url", {{"url", refused}});
    EXPECT_EQ(res.status, 422) << refused;
    EXPECT_EQ(res.Json(), (nlohmann::json{{"ok", false}, {"opened", false}, {"error", "Invalid or unsupported browser URL."}}));
  }
  // The script prints one line per argument, so an address split at the & could not match the
  // single line expected below, which has also lost its outer spaces.
  nlohmann::json opened = server.PostOk("/api/zendri/open-url", {{"url", " https://example.test/give?a=1&b=2 "}});
  EXPECT_EQ(opened["opened"], true);
  ASSERT_TRUE(test::Eventually([&] { return std::filesystem::exists(bin.Path() / "opened.txt"); }));
  // The shell creates the file for the redirect before printf fills it, so existence alone is not
  // enough.
  ASSERT_TRUE(test::Eventually([&] { return test::ReadFile(bin.Path() / "opened.txt").size() > 0; }));
  EXPECT_EQ(test::ReadFile(bin.Path() / "opened.txt"), "https://example.test/give?a=1&b=2\n");
}

}  // namespace
}  // namespace orvela::suite
