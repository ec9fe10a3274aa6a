// The phone address's QR code: a square of modules with the three finder squares a phone's camera
// looks for, sized by how much text it carries.
#include <gtest/gtest.h>

#include "app/QrMatrix.h"

namespace orvela {
namespace {

// The 7 x 7 finder square whose top-left module is at (row, column).
bool HasFinderAt(const std::vector<std::string>& rows, size_t top, size_t left) {
  static const char* const kFinder[] = {"1111111", "1000001", "1011101", "1011101", "1011101", "1000001", "1111111"};
  for (size_t y = 0; y < 7; ++y)
    if (rows[top + y].substr(left, 7) != kFinder[y]) return false;
  return true;
}

TEST(QrMatrixTest, AnAddressBecomesASquareWithThreeFinderSquares) {
  struct Case {
    std::string text;
    size_t size;  // modules per side: 21 for version 1, four more per version
  };
  const Case cases[] = {
      {"http://192.168.1.20:18945/", 25},
      {"http://10.0.0.2:18945/", 25},
      {"http://" + std::string(60, 'a') + ":18945/", 37},
  };
  for (const Case& c : cases) {
    std::vector<std::string> rows = app::QrRows(c.text);
    ASSERT_EQ(rows.size(), c.size) << c.text;
    for (const std::string& row : rows) {
      EXPECT_EQ(row.size(), rows.size());
      EXPECT_EQ(row.find_first_not_of("01"), std::string::npos);
    }
    size_t far = rows.size() - 7;
    EXPECT_TRUE(HasFinderAt(rows, 0, 0)) << c.text;
    EXPECT_TRUE(HasFinderAt(rows, 0, far)) << c.text;
    EXPECT_TRUE(HasFinderAt(rows, far, 0)) << c.text;
    EXPECT_FALSE(HasFinderAt(rows, far, far)) << "the fourth corner carries data, not a finder";
  }
}

TEST(QrMatrixTest, DifferentAddressesGiveDifferentCodes) {
  EXPECT_NE(app::QrRows("http://192.168.1.20:18945/"), app::QrRows("http://192.168.1.21:18945/"));
}

}  // namespace
}  // namespace orvela
