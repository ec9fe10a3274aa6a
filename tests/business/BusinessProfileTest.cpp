/*
 * Drives the business profile endpoint over HTTP and compares its replies with the JSON file
 * behind it. Tests either save through the endpoint or plant something at the file's path first,
 * then check what a read or save makes of it. The profile is an open set of text fields: a save
 * merges into what is stored.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "messaging/SettingsFile.h"
#include "support/TestServer.h"

namespace orvela::test {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

const char* const kProfile = "/api/zendri/business-profile";

// The test framework builds a new fixture for each test, so no profile carries over from one to
// the next.
class BusinessProfile : public ::testing::Test {
 protected:
  std::filesystem::path ProfileFile() { return server.Dir().Path() / "data" / "zendri_business.json"; }
  TestServer server;
};

TEST_F(BusinessProfile, ReadingWithoutAFileGivesAnEmptyProfileAndWritesNothing) {
  HttpResult r = server.Get(kProfile);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, R"({"ok":true,"profile":{}})");
  EXPECT_FALSE(std::filesystem::exists(ProfileFile()));
}

TEST_F(BusinessProfile, SaveMergesTrimmedTextInPlaceAndKeepsTheRest) {
  // Seeds two keys so that the next save has one to overwrite and one, town, that its body leaves
  // out.
  server.PostOk(kProfile, {{"businessName", "St Mark's Parish"}, {"town", "Nyeri"}});
  // The body's own order decides where new keys go: sent as text so the order is kept.
  HttpResult r = server.Request("POST", kProfile,
                                R"({"kraPin":"  p051234567q ","businessName":" St Mark's ACK ","staff":12,"logo":null})");
  ASSERT_EQ(r.status, 200) << r.body;
  // businessName keeps its first place with the new value and town survives. The new keys follow
  // in body order. The number and the null are both stored as empty text, and the PIN is trimmed
  // but keeps its lower case.
  EXPECT_EQ(r.body,
            R"({"ok":true,"profile":{"businessName":"St Mark's ACK","town":"Nyeri","kraPin":"p051234567q","staff":"","logo":""},)"
            R"("message":"Business details & Tax PIN saved."})");
  std::string text = ReadFile(ProfileFile());
  EXPECT_NE(text.find("\r\n  \"kraPin\": \"p051234567q\""), std::string::npos) << text;
  // ordered_json compares members in sequence, so this also proves that the file and the reply
  // agree on key order.
  EXPECT_EQ(ordered_json::parse(text), ordered_json::parse(server.Get(kProfile).body)["profile"]);
  // The suite's information reply hands the profile on whole.
  EXPECT_EQ(server.Get("/api/zendri/info").Json()["businessProfile"], json::parse(text));
}

TEST_F(BusinessProfile, AnUnusableFileReadsAsEmptyAndTheNextSaveReplacesIt) {
  // Valid JSON of the wrong kind: the file parses, but an array cannot hold the profile's fields.
  WriteFile(ProfileFile(), R"(["not", "an", "object"])");
  EXPECT_EQ(server.Get(kProfile).Json()["profile"], json::object());
  EXPECT_EQ(server.PostOk(kProfile, {{"phone", "0712"}})["profile"], json({{"phone", "0712"}}));
}

TEST_F(BusinessProfile, AFailedWriteAnswers500AndNeverSuccess) {
  // Turns the file's own path into a non-empty folder, which makes the save fail whatever the
  // permissions are.
  std::filesystem::create_directories(ProfileFile() / "x");
  HttpResult r = server.Post(kProfile, {{"businessName", "Lost"}});
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.Json(), json({{"ok", false},
                            {"error", "The business details could not be saved: the program's data folder could not "
                                      "be written to. Nothing was changed."}}));
}

}  // namespace
}  // namespace orvela::test
