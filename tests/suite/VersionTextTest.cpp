// Version texts from the maker's service: how they compare, and which ones may name a file.
#include <gtest/gtest.h>

#include "suite/VersionText.h"

namespace orvela::suite {
namespace {

TEST(VersionText, ComparesPartsAsNumbers) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"V1.10.0", "1.9.9", 1}, {"1.2", "1.2.0", 0},      {"1.2.0-beta", "1.2.0", 0}, {" v1.3.0 ", "1.2.0", 1},
      {"1.2.0", "1.3", -1},    {"x.y.z", "0.0.0", 0},    {"2", "1.99.99", 1},        {"1.2.0.9", "1.2.0", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(VersionText, OnlyVersionsMayNameAFile) {
  for (const char* good : {"1.3.0", "v2.0", "10", "1.3.0-beta.2", "1.3.0rc1"})
    EXPECT_TRUE(IsVersionText(good)) << good;
  // Nothing is trimmed here, unlike in the comparison: "1.3.0 " is refused. The final entry is
  // digits only, like the accepted "10", so its length alone rules it out.
  for (const char* bad : {"", "../../bin/sh", "1.3.0/../../x", "1.3.0 ", "1.3.0;rm", "1..3", ".1.3", "beta",
                          "1.3.0\n", "1.3.0_x", "1.3.0\\x", "111111111111111111111111111111111111111111"})
    EXPECT_FALSE(IsVersionText(bad)) << bad;
}

}  // namespace
}  // namespace orvela::suite
