/*
 * Exercises the report preview and report export routes over HTTP, against a test server that the
 * fixture builds afresh for each test. The preview test reads the HTML in the reply, while the
 * export tests compare the paths in the reply with the files found under the server's own
 * directory. The requested kind becomes part of a file name, so one test sends kinds with
 * separators and dots and then walks the whole directory tree.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/TestServer.h"

namespace orvela {
namespace {

using nlohmann::json;

class ReportRoutesTest : public ::testing::Test {
 protected:
  test::TestServer srv_;
};

// With an empty body both routes answer 404 rather than 400, although the paths themselves exist.
TEST_F(ReportRoutesTest, RoutesNeedARequestObject) {
  for (const char* path : {"/api/report-preview", "/api/export-reports"}) {
    test::HttpResult res = srv_.Request("POST", path, "");
    EXPECT_EQ(res.status, 404) << path;
    EXPECT_EQ(res.Json()["error"], "Unknown request.") << path;
  }
}

TEST_F(ReportRoutesTest, ReportPreviewReturnsTheReportOfTheRequestedKind) {
  json reply = srv_.PostOk("/api/report-preview", {{"kind", "register"}});
  ASSERT_TRUE(reply["reportHTML"].is_string());
  EXPECT_NE(reply["reportHTML"].get<std::string>().find("OFFICIAL RECEIPTS AUDIT REGISTER"), std::string::npos);
}

TEST_F(ReportRoutesTest, ExportWritesTheReportAndRegisterIntoExports) {
  json reply = srv_.PostOk("/api/export-reports", {{"kind", "pledges"}});
  std::string exports = srv_.Dir().Dir() + "exports/";
  EXPECT_EQ(reply["htmlPath"], exports + "official_report_pledges.html");
  EXPECT_EQ(reply["csvPath"], exports + "church_giving_register.csv");
  EXPECT_TRUE(std::filesystem::exists(exports + "official_report_pledges.html"));
  EXPECT_TRUE(std::filesystem::exists(exports + "church_giving_register.csv"));
  EXPECT_EQ(reply["registerCSV"], test::ReadFile(exports + "church_giving_register.csv"))
      << "the browser gets the same register the office computer keeps";
  EXPECT_EQ(reply.size(), 4u);
}

TEST_F(ReportRoutesTest, ExportKindWithPathSeparatorsAndDotsStaysInsideExports) {
  // Each dot, slash or backslash turns into one underscore: "../escape" gives three, which after
  // the prefix "official_report_" makes four in a row. Letters, digits, hyphens and underscores
  // stay as they are, as the last case shows.
  const std::pair<const char*, const char*> cases[] = {
      {"../escape", "official_report____escape.html"},
      {"..\\..\\x.y", "official_report_______x_y.html"},
      {"/etc/passwd", "official_report__etc_passwd.html"},
      {"Nzuri-ripoti_2", "official_report_Nzuri-ripoti_2.html"},
  };
  std::string exports = srv_.Dir().Dir() + "exports/";
  for (const auto& [kind, file] : cases) {
    json reply = srv_.PostOk("/api/export-reports", {{"kind", kind}});
    EXPECT_EQ(reply["htmlPath"], exports + file) << kind;
    EXPECT_TRUE(std::filesystem::exists(exports + file)) << kind;
  }
  EXPECT_FALSE(std::filesystem::exists(srv_.Dir().Dir() + "escape.html"));
  EXPECT_FALSE(std::filesystem::exists(srv_.Dir().Dir() + "official_report_../escape.html"));
  // Every report file written is a direct child of exports (the interface page lives in ui/).
  for (const auto& entry : std::filesystem::recursive_directory_iterator(srv_.Dir().Path())) {
    // Calling rfind with position 0 can match at the start only, so this is a "begins with" test.
    if (entry.is_regular_file() && entry.path().filename().string().rfind("official_report", 0) == 0) {
      // The trailing slash of exports makes parent_path() drop the empty last part and yield the
      // exports folder itself.
      EXPECT_EQ(entry.path().parent_path().lexically_normal(),
                std::filesystem::path(exports).parent_path().lexically_normal())
          << entry.path();
    }
  }
}

}  // namespace
}  // namespace orvela
