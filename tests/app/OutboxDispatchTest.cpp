// The outbox's send against the real server and a fake SMS gateway on 127.0.0.1: only the
// messages the gateway accepted are marked sent, the others stay queued with the gateway's reason,
// and without a channel nothing is sent or marked.
#include <gtest/gtest.h>

#include "messaging/SettingsFile.h"
#include "support/FakeServer.h"
#include "support/LedgerSeed.h"
#include "support/ScopedEnv.h"
#include "support/TestServer.h"

namespace orvela {
namespace {

using nlohmann::json;
const char* const kSendPath = "/smsapi/v2/sendtext";
const char* const kRefusedPhone = "254711000222";

// Member order matters: the gateway comes first because endpoint_ needs its address, the variable
// is set before the server is built, and the seed writes into that server's store. Destruction
// runs the other way, so the server goes before the variable and the gateway it depends on.
class OutboxDispatchTest : public ::testing::Test {
 protected:
  OutboxDispatchTest() {
    // The gateway confirms every recipient but one.
    gateway_.Http().Post(kSendPath, [](const httplib::Request& req, httplib::Response& res) {
      json sent = json::parse(req.body, nullptr, false);
      // The refused phone alone gets 402; the tests count a message answered with 111 as sent.
      int status = sent.value("recipient", "") == kRefusedPhone ? 402 : 111;
      // The nested braces build a list with one object, so an accepted message gets
      // {"message":[{"status":111}]}.
      res.set_content(json{{"message", {{{"status", status}}}}}.dump(), "application/json");
    });
    gateway_.Start();
  }
  // All three settings are needed for this channel: the last test leaves out the sender ID and
  // gets no channel.
  void UseGateway() {
    test::WriteIntegrations(server_, {{"mspaceApiKey", "KEY"}, {"mspaceUsername", "stmarks"}, {"mspaceSenderId", "STMARKS"}});
  }
  std::string StatusOf(int64_t id) {
    auto q = server_.Store().OpenQuery("SELECT status FROM sms_outbox WHERE id = :id;", {{":id", id}});
    return q->Text("status");
  }
  // Lists recipients in the order the gateway saw them, refused ones included, so a test can check
  // what was tried and in which order.
  std::vector<std::string> RecipientsSeen() {
    std::vector<std::string> phones;
    for (const auto& seen : gateway_.Seen()) phones.push_back(json::parse(seen.body, nullptr, false).value("recipient", ""));
    return phones;
  }

  test::FakeServer gateway_;
  test::ScopedEnv endpoint_{"ZENDRI_MSPACE_URL", gateway_.Base() + kSendPath};
  test::TestServer server_;
  test::LedgerSeed seed_{server_.Store()};
};

TEST_F(OutboxDispatchTest, MarksSentOnlyWhatTheGatewayAcceptedAndNamesTheRest) {
  UseGateway();
  int64_t first = seed_.Sms("254711000111", "Thank you, Amina");
  int64_t refused = seed_.Sms(kRefusedPhone, "Thank you, Baraka");
  int64_t done = seed_.Sms("254711000333", "Thank you, Chege", "SENT");
  int64_t last = seed_.Sms("254711000444", "Thank you, Dorcas");

  json reply = server_.Get("/api/dispatch-sms").Json();
  EXPECT_EQ(reply["ok"], true);
  // Of the four messages one is already SENT, leaving three to try: two accepted, one refused. A
  // partial send still replies ok.
  EXPECT_EQ(reply["dispatched"], 2);
  ASSERT_EQ(reply["notSent"].size(), 1u) << reply;
  EXPECT_EQ(reply["notSent"][0]["phone"], kRefusedPhone);
  EXPECT_NE(std::string(reply["notSent"][0]["reason"]).find("0/1"), std::string::npos) << reply;
  EXPECT_EQ(RecipientsSeen(), (std::vector<std::string>{"254711000111", kRefusedPhone, "254711000444"}));
  // Compared as text, so the order of the members counts as well as their values.
  EXPECT_EQ(gateway_.Seen()[0].body, R"({"username":"stmarks","senderId":"STMARKS","recipient":"254711000111","message":"Thank you, Amina"})");
  EXPECT_EQ(StatusOf(first), "SENT");
  EXPECT_EQ(StatusOf(refused), "QUEUED");
  EXPECT_EQ(StatusOf(done), "SENT");
  EXPECT_EQ(StatusOf(last), "SENT");

  // The next send tries only the message still queued, and says nothing went.
  reply = server_.Post("/api/dispatch-sms", json::object()).Json();
  EXPECT_EQ(reply["ok"], false);
  EXPECT_EQ(reply["dispatched"], 0);
  EXPECT_NE(std::string(reply["error"]).find("None of the 1 queued messages was sent"), std::string::npos) << reply;
  // Three requests from the first send plus one from this one: messages marked SENT do not go out
  // again.
  EXPECT_EQ(gateway_.Seen().size(), 4u);
  EXPECT_EQ(StatusOf(refused), "QUEUED");
}

TEST_F(OutboxDispatchTest, AGatewayThatFailsLeavesEveryMessageQueued) {
  UseGateway();
  // Set after the server was built, so the address has to be looked up when sending. With the
  // earlier address the fixture's handler would answer 111 and both messages would be marked.
  test::ScopedEnv down{"ZENDRI_MSPACE_URL", gateway_.Base() + "/down"};
  gateway_.Answer(503, R"({"error":"maintenance"})");
  int64_t a = seed_.Sms("254711000111", "A");
  int64_t b = seed_.Sms("254711000444", "B");
  json reply = server_.Get("/api/dispatch-sms").Json();
  EXPECT_EQ(reply["ok"], false);
  EXPECT_EQ(reply["dispatched"], 0);
  EXPECT_EQ(reply["notSent"].size(), 2u);
  EXPECT_NE(std::string(reply["error"]).find("Could not send via MSpace"), std::string::npos) << reply;
  EXPECT_EQ(StatusOf(a), "QUEUED");
  EXPECT_EQ(StatusOf(b), "QUEUED");
}

TEST_F(OutboxDispatchTest, WithoutAChannelNothingIsSentOrMarked) {
  struct Case {
    json settings;
    const char* says;
  };
  // The third case has complete gateway settings but chooses the modem: the send reports the
  // missing port instead of falling back to the gateway.
  const Case cases[] = {
      {json::object(), "No SMS channel is set up"},
      {{{"mspaceApiKey", "KEY"}, {"mspaceUsername", "stmarks"}}, "No SMS channel is set up"},
      {{{"defaultSmsChannel", "Modem"}, {"mspaceApiKey", "KEY"}, {"mspaceUsername", "u"}, {"mspaceSenderId", "S"}},
       "no modem port is selected"},
  };
  // One message serves all three cases, which works because none of them may change its status.
  int64_t id = seed_.Sms("254711000111", "A");
  for (const Case& c : cases) {
    test::WriteIntegrations(server_, c.settings);
    json reply = server_.Get("/api/dispatch-sms").Json();
    EXPECT_EQ(reply["ok"], false) << c.settings;
    EXPECT_EQ(reply["dispatched"], 0) << c.settings;
    EXPECT_NE(std::string(reply.value("error", "")).find(c.says), std::string::npos) << reply;
    EXPECT_EQ(StatusOf(id), "QUEUED");
  }
  EXPECT_TRUE(gateway_.Seen().empty());
}

}  // namespace
}  // namespace orvela
