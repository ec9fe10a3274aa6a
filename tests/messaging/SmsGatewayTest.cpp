/*
 * Sends SMS requests through the test server's HTTP API to a fake gateway and checks the outgoing
 * request, the reply to the caller and the log entry written for the attempt. SetUp starts the
 * gateway, points the server at it through an environment variable, then stores working
 * credentials; tests override single values in the request body or rewrite the stored settings.
 * The three request styles, JSON, XML and GET, are each compared exactly. The last two tests
 * decide between the gateway and a fake modem.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/FakeServer.h"
#include "messaging/FakeModem.h"
#include "messaging/SettingsFile.h"
#include "support/TestServer.h"

namespace orvela {
namespace {

// The address given to the server has an extra slash at the end, yet requests are expected at
// exactly this path, so the trailing slash must be dropped.
const char* const kSendPath = "/smsapi/v2/sendtext";

class SmsGateway : public ::testing::Test {
 protected:
  void SetUp() override {
    // The gateway has to be running before its base address is put in the environment, and the
    // variable has to be set before the server is created.
    gateway_.Start();
    setenv("ZENDRI_MSPACE_URL", (gateway_.Base() + kSendPath + "/").c_str(), 1);
    server_ = std::make_unique<test::TestServer>();
    test::WriteIntegrations(*server_, stored_);
    // Kept as raw text so that tests can show, byte for byte, that a request's overrides did not
    // reach the settings file.
    storedText_ = test::DataFileText(*server_, "zendri_integrations.json");
  }
  void TearDown() override {
    // The server is stopped before its gateway address is taken out of the environment.
    server_.reset();
    unsetenv("ZENDRI_MSPACE_URL");
  }
  test::HttpResult Send(const nlohmann::json& body) { return server_->Post("/api/zendri/sms/send", body); }
  nlohmann::json Log() { return test::DataFileJson(*server_, "zendri_sms_log.json"); }
  bool LogExists() { return std::filesystem::exists(server_->Dir().Path() / "data" / "zendri_sms_log.json"); }

  // Initialised here so that SetUp can write it; a test may add keys and write it again while the
  // server runs.
  nlohmann::ordered_json stored_ = {{"mspaceApiKey", "KEY-123"}, {"mspaceUsername", "stmarks"}, {"mspaceSenderId", "STMARKS"}};
  std::string storedText_;
  test::FakeServer gateway_;
  std::unique_ptr<test::TestServer> server_;
};

TEST_F(SmsGateway, JsonStyleSendsOneRequestAndCounts111) {
  // Only status 111 counts as confirmed, so this answer gives sentCount 1 and totalCount 2. One
  // confirmed recipient is enough for ok to be true.
  gateway_.Answer(200, R"({"message":[{"recipient":"254712345678","status":111},{"recipient":"254722000111","status":402}]})");
  auto res = Send({{"recipients", " 0712345678,0722000111 "}, {"message", "Tithe \"thanks\" & blessings"}});

  auto seen = gateway_.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, kSendPath);
  EXPECT_EQ(seen[0].HeaderExact("apikey"), "KEY-123") << "the header name goes out in lower case";
  EXPECT_EQ(seen[0].HeaderExact("Content-Type"), "application/json");
  EXPECT_EQ(seen[0].HeaderExact("Accept"), "application/json");
  // An exact text match, so the key order matters too. The spaces around the recipient list are
  // trimmed, the quotes are escaped and the ampersand is left as it is.
  EXPECT_EQ(seen[0].body,
            R"({"username":"stmarks","senderId":"STMARKS","recipient":"0712345678,0722000111","message":"Tithe \"thanks\" & blessings"})");

  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.body,
            R"({"ok":true,"channel":"mspace","sentCount":1,"totalCount":2,"mspaceResponse":{"message":[{"recipient":"254712345678","status":111},{"recipient":"254722000111","status":402}]},"message":"MSpace Bulk SMS v2 dispatched: 1/2 recipient(s) confirmed (status 111)."})");
  auto log = Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["channel"], "MSpace Bulk SMS v2");
  EXPECT_EQ(log[0]["recipients"], 2);
  EXPECT_EQ(log[0]["status"], "Sent (111)");
  EXPECT_EQ(log[0]["summary"], "1/2 message(s) accepted by MSpace v2");
  // A date and time such as "2026-01-01 10:00:00" takes 10 + 1 + 8 = 19 characters.
  EXPECT_EQ(std::string(log[0]["createdAt"]).size(), 19u);
}

TEST_F(SmsGateway, NoConfirmedRecipientIsOkFalseAndRejected) {
  gateway_.Answer(200, R"({"message":[]})");
  auto res = Send({{"recipient", "0712345678"}, {"message", "Hello"}});
  EXPECT_EQ(res.status, 200);
  auto body = res.Json();
  EXPECT_EQ(body["ok"], false);
  EXPECT_EQ(body["sentCount"], 0);
  // The total counts the entries in the gateway's answer, not the numbers asked for: one recipient
  // was given, but the empty list makes it 0.
  EXPECT_EQ(body["totalCount"], 0);
  EXPECT_EQ(Log()[0]["status"], "Rejected");
}

TEST_F(SmsGateway, XmlStyleFromARequestOverrideEscapesEveryValue) {
  gateway_.Answer(200, R"({"message":[{"status":111}]})");
  // Only the user name and the method are overridden; the key and the sender ID still come from
  // the stored settings.
  auto res = Send({{"recipient", "0712345678"},
                   {"message", "Tom & Jerry's <gift>"},
                   {"mspaceMethod", "post_xml"},
                   {"mspaceUsername", "st\"marks"}});
  EXPECT_EQ(res.status, 200);
  auto seen = gateway_.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].HeaderExact("Content-Type"), "application/xml");
  EXPECT_EQ(seen[0].HeaderExact("Accept"), "application/xml");
  EXPECT_EQ(seen[0].HeaderExact("apikey"), "KEY-123");
  // The five characters & < > " and ' each become an entity, so a value cannot break the XML
  // around it.
  EXPECT_EQ(seen[0].body,
            "<sms><username>st&quot;marks</username><senderId>STMARKS</senderId><recipient>0712345678</recipient>"
            "<message>Tom &amp; Jerry&apos;s &lt;gift&gt;</message></sms>");
  EXPECT_EQ(test::DataFileText(*server_, "zendri_integrations.json"), storedText_) << "overrides are not stored";
}

TEST_F(SmsGateway, GetStyleEncodesEverythingButTheRecipientList) {
  gateway_.Answer(200, "Accepted for delivery", "text/plain");
  // The method name is matched whatever its case: "Get" selects the GET style.
  auto res = Send({{"recipients", "0712345678,0722000111"}, {"message", "Hello & welcome!"}, {"mspaceMethod", "Get"},
                   {"mspaceApiKey", "K Y/1"}});
  auto seen = gateway_.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  // Each value is a path segment, so the slash in the key must become %2F or it would start a new
  // segment. The commas between recipients stay as they are.
  EXPECT_EQ(seen[0].target, std::string(kSendPath) +
                                "/apikey=K%20Y%2F1/username=stmarks/senderId=STMARKS/recipient=0712345678,0722000111"
                                "/message=Hello%20%26%20welcome%21");
  EXPECT_TRUE(seen[0].body.empty());
  // An answer that is not the expected JSON still counts as dispatched.
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.body, R"({"ok":true,"channel":"mspace","message":"Message sent via MSpace.","raw":"Accepted for delivery"})");
  auto log = Log();
  EXPECT_EQ(log[0]["status"], "Dispatched");
  EXPECT_EQ(log[0]["summary"], "MSpace response received");
  EXPECT_EQ(log[0]["recipients"], 1);
  EXPECT_EQ(test::DataFileText(*server_, "zendri_integrations.json"), storedText_);
}

TEST_F(SmsGateway, AnHttpErrorIsAFailureWithItsStatus) {
  gateway_.Answer(401, R"({"error":"invalid api key"})");
  auto res = Send({{"recipient", "0712345678"}, {"message", "Hello"}});
  // The caller gets 502 because the failure lies upstream; the gateway's own 401 is passed on in
  // httpStatus and in the log's status.
  EXPECT_EQ(res.status, 502);
  EXPECT_EQ(res.body,
            R"({"ok":false,"httpStatus":401,"error":"Could not send via MSpace (error 401). Check your Username, Secret Key, and Sender ID."})");
  auto log = Log();
  EXPECT_EQ(log[0]["status"], "Failed (HTTP 401)");
  EXPECT_EQ(log[0]["summary"], "Check endpoint URL, lowercase apikey header, username & senderId.");
  EXPECT_EQ(log[0]["recipients"], 1);
}

TEST_F(SmsGateway, RefusalsBeforeAnythingIsSent) {
  // An empty key in the request replaces the stored one instead of falling back to it. Likewise a
  // blank recipient wins over a filled recipients list, so the second row is refused although a
  // number is present.
  struct Row {
    nlohmann::json body;
    const char* expected;
  } rows[] = {
      {{{"recipient", "0712345678"}, {"message", "Hi"}, {"mspaceApiKey", ""}},
       R"({"ok":false,"error":"Enter your MSpace Username, Secret Key, and Sender ID first."})"},
      {{{"recipient", " "}, {"recipients", "0712345678"}, {"message", "Hi"}},
       R"({"ok":false,"error":"Recipient phone number(s) and SMS message text are required."})"},
      {{{"recipient", "0712345678"}, {"message", "  "}},
       R"({"ok":false,"error":"Recipient phone number(s) and SMS message text are required."})"},
  };
  for (const Row& row : rows) {
    auto res = Send(row.body);
    EXPECT_EQ(res.status, 422) << row.body;
    EXPECT_EQ(res.body, row.expected) << row.body;
  }
  EXPECT_TRUE(gateway_.Seen().empty());
  // Refused requests leave no log entry, unlike the gateway failure above, which is logged as an
  // attempt.
  EXPECT_FALSE(LogExists());
}

TEST_F(SmsGateway, TheLogKeepsTheFiftyNewestAttempts) {
  nlohmann::ordered_json old = nlohmann::ordered_json::array();
  // Fills the log to its limit, newest first. The new attempt makes 51, so old-49 is dropped and
  // old-48 ends up at index 49.
  for (int i = 0; i < 50; ++i)
    old.push_back({{"createdAt", "2026-01-01 10:00:00"}, {"channel", "MSpace Bulk SMS v2"}, {"recipients", 1},
                   {"status", "Dispatched"}, {"summary", "old-" + std::to_string(i)}});
  test::WriteFile(server_->Dir().Path() / "data" / "zendri_sms_log.json", old.dump(2));
  gateway_.Answer(200, R"({"message":[{"status":111}]})");
  Send({{"recipient", "0712345678"}, {"message", "Hello"}});
  std::string text = test::DataFileText(*server_, "zendri_sms_log.json");
  auto log = nlohmann::ordered_json::parse(text);
  ASSERT_EQ(log.size(), 50u);
  EXPECT_EQ(log[0]["summary"], "1/1 message(s) accepted by MSpace v2");
  EXPECT_EQ(log[1]["summary"], "old-0");
  EXPECT_EQ(log[49]["summary"], "old-48");
  // Parsed as ordered_json, the entry gives its keys in file order, so a changed order fails here.
  std::vector<std::string> keys;
  for (auto it = log[0].begin(); it != log[0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"createdAt", "channel", "recipients", "status", "summary"}));
  // Checked on the raw text, since parsing would hide the indentation and the CR LF line ends.
  EXPECT_NE(text.find("[\r\n  {\r\n    \"createdAt\""), std::string::npos);
}

TEST_F(SmsGateway, ChannelModemInAnyCaseUsesTheModem) {
  test::FakeModem modem;
  // The channel is trimmed and compared without regard to case, so " Modem " selects the modem.
  // The port comes from the request, as none is stored.
  auto res = Send({{"recipient", "0712 345 678"}, {"message", "Karibu"}, {"channel", " Modem "}, {"modemPort", modem.Path()}});
  EXPECT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(res.Json()["channel"], "modem");
  ASSERT_EQ(modem.Messages().size(), 1u);
  EXPECT_EQ(modem.Messages()[0].number, "+254712345678");
  EXPECT_TRUE(gateway_.Seen().empty());
}

TEST_F(SmsGateway, StoredModemChannelGivesWayToARequestForTheGateway) {
  test::FakeModem modem;
  stored_["defaultSmsChannel"] = "modem";
  stored_["modemPort"] = modem.Path();
  // The settings are written again after the server has started, so the new default channel must
  // be picked up on the next request.
  test::WriteIntegrations(*server_, stored_);
  gateway_.Answer(200, R"({"message":[{"status":111}]})");
  // With no channel in the request the stored default decides; the second request names "sms" and
  // overrides it.
  auto viaModem = Send({{"recipient", "0712345678"}, {"message", "One"}});
  EXPECT_EQ(viaModem.Json()["channel"], "modem");
  auto viaGateway = Send({{"recipient", "0712345678"}, {"message", "Two"}, {"channel", "sms"}});
  EXPECT_EQ(viaGateway.Json()["channel"], "mspace");
  // One message on each side shows that neither request went out through both channels.
  EXPECT_EQ(modem.Messages().size(), 1u);
  EXPECT_EQ(gateway_.Seen().size(), 1u);
}

}  // namespace
}  // namespace orvela
