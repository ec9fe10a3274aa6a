#include <gtest/gtest.h>

#include "suite/BrowserUrl.h"

namespace orvela::suite {
namespace {

TEST(BrowserUrl, OnlyPlainWebAddressesMayBeOpened) {
  struct Case {
    std::string url;
    bool openable;
  };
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

}  // namespace
}  // namespace orvela::suite
