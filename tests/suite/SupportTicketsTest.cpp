// Support tickets and error reports through the real server, against a fake maker's service on
// 127.0.0.1: what counts as delivered, what waits in the store, and that the later delivery sends
// each waiting entry once and marks exactly the ones that arrived.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "suite/ErrorReports.h"
#include "suite/SupportTickets.h"
#include "support/FakeServer.h"
#include "support/ScopedEnv.h"
#include "support/TestServer.h"

namespace orvela::suite {
namespace {

using nlohmann::json;
using test::TestServer;

// Posts tickets and error reports to the local server and compares three views of the outcome: the
// reply, the store file on disk and the requests the fake service recorded. Most tests first make
// the fake accept or refuse, then post. The later delivery is run by calling SyncPendingTickets or
// DeliverQueuedErrorReports directly, often twice, because the second run shows whether an entry
// that already arrived would be sent again. The suite takes its addresses from the fake, so the
// fake is declared before the server.
class ServiceDeliveryTest : public ::testing::Test {
 protected:
  // The suite is given the address of the fake before any test calls Start, so tests can still add
  // routes or leave the service unstarted at this point.
  ServiceDeliveryTest()
      : server_([this](TestServer& t) { t.UseSuite(t.Dir().Dir(), OutsideHosts::AllAt(fake_.Base())); }) {}

  // Parsed from disk on each call, so a test sees what was really stored. A missing or broken file
  // makes the parse throw and the test fail.
  json Tickets() { return json::parse(test::ReadFile(server_.Context().TicketsFile())); }
  json Queue() { return json::parse(test::ReadFile(server_.Context().ErrorReportsFile())); }
  size_t Posted(const std::string& path) {
    size_t n = 0;
    // The comparison adds 1 for a matching path and 0 otherwise.
    for (const auto& seen : fake_.Seen()) n += seen.path == path;
    return n;
  }
  // The spaces around the name are deliberate: the stored ticket must hold it trimmed.
  json Ticket(const std::string& message) const {
    return {{"name", " Mary Wanjiku "}, {"phone", "0712345678"}, {"message", message}};
  }

  // Members are built in this order and destroyed in reverse, so the override is out of the way
  // before the server exists, and the server goes down before the fake it talks to.
  test::ScopedEnv noOverride_{"ZENDRI_API_BASE", nullptr};
  test::FakeServer fake_;
  TestServer server_;
};

TEST_F(ServiceDeliveryTest, OnlyAnAcceptingReplyDeliversATicket) {
  fake_.Start();
  struct Case {
    int status;
    const char* body;
    const char* contentType;
    bool synced;
    const char* refPrefix;
  };
  // Delivery depends on both status and body. A 201 with JSON that has no ok member counts, while
  // ok set to false under 200, an HTML page under 502, and ok set to true under 404 do not. The
  // service's reference is used when it sends one; otherwise the ticket keeps a local one, even if
  // it was delivered.
  const Case cases[] = {
      {200, R"({"ok":true,"ticket_ref":"TCK-2041"})", "application/json", true, "TCK-2041"},
      {201, R"({"received":1})", "application/json", true, "TCK-LOCAL-"},
      {200, R"({"ok":false,"error":"rejected"})", "application/json", false, "TCK-LOCAL-"},
      {502, "<html><body>Bad Gateway</body></html>", "text/html", false, "TCK-LOCAL-"},
      {404, R"({"ok":true})", "application/json", false, "TCK-LOCAL-"},
  };
  for (const Case& c : cases) {
    fake_.Answer(c.status, c.body, c.contentType);
    json reply = server_.PostOk("/api/zendri/support-ticket", Ticket("Receipt printer jams"));
    EXPECT_EQ(reply["synced"], c.synced) << c.body;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(reply["ticketRef"].get<std::string>().rfind(c.refPrefix, 0), 0u) << reply;
    json stored = Tickets()[0];  // newest first
    EXPECT_EQ(stored["synced"], c.synced) << c.body;
    EXPECT_EQ(stored["ticketRef"], reply["ticketRef"]);
    EXPECT_EQ(stored["name"], "Mary Wanjiku");
  }
  // Delivered and undelivered tickets are both stored, one for each post.
  EXPECT_EQ(Tickets().size(), std::size(cases));
}

TEST_F(ServiceDeliveryTest, TicketsKeptWhileTheServiceIsDownAreDeliveredOnceWhenItIsBack) {
  fake_.Start();
  {
    // A free port has no listener, so the connection fails. When this scope ends the override goes
    // away and requests reach the fake again.
    test::ScopedEnv down("ZENDRI_API_BASE", "http://127.0.0.1:" + std::to_string(test::FreePort()));
    for (const char* message : {"First question", "Second question"}) {
      json reply = server_.PostOk("/api/zendri/support-ticket", Ticket(message));
      EXPECT_EQ(reply["synced"], false);
      EXPECT_EQ(reply["ticketRef"].get<std::string>().rfind("TCK-LOCAL-", 0), 0u);
    }
  }
  json before = Tickets();
  ASSERT_EQ(before.size(), 2u);
  // The posted ticket had no subject, so one was made from the application name.
  EXPECT_EQ(before[0]["subject"], server_.Context().AppName() + " In-App Support Request");
  // Back: each waiting ticket goes whole, once.
  SyncPendingTickets(server_.Context(), server_.State().files, nullptr);
  // The second run must find nothing waiting; a ticket not marked after the first run would raise
  // the count below to more than 2.
  SyncPendingTickets(server_.Context(), server_.State().files, nullptr);
  ASSERT_EQ(Posted("/api/suite/support-ticket"), 2u);
  // Compared with the copy read before delivery, so the body is the stored entry unchanged. Entry
  // 0 is the newest, which shows that delivery follows the order of the store.
  EXPECT_EQ(json::parse(fake_.Seen()[0].body), before[0]);
  for (const json& ticket : Tickets()) EXPECT_EQ(ticket["synced"], true) << ticket;
}

TEST_F(ServiceDeliveryTest, TwinTicketsOfTheSameSecondAreMarkedOnlyWhenEachArrives) {
  // Two tickets stored in the same minute with the same local reference; the service takes only one.
  json twin = {{"app_slug", "orvela-vinto"}, {"name", "Mary"},  {"phone", "0712345678"},
               {"message", "A"},            {"ticketRef", "TCK-LOCAL-101010"},
               {"synced", false},           {"createdAt", "2026-12-15 10:10"}};
  json other = twin;
  // The message is now the only difference between the two, so marking by reference or time alone
  // could not tell them apart.
  other["message"] = "B";
  // The ticket that will be refused is stored first. Code that marked the first entry with a
  // matching reference would wrongly mark B when A arrives.
  test::WriteFile(server_.Context().TicketsFile(), json::array({other, twin}).dump());
  fake_.Http().Post("/api/suite/support-ticket", [](const httplib::Request& req, httplib::Response& res) {
    bool take = json::parse(req.body)["message"] == "A";
    res.set_content(take ? R"({"ok":true})" : R"({"ok":false})", "application/json");
  });
  fake_.Start();
  SyncPendingTickets(server_.Context(), server_.State().files, nullptr);
  json after = Tickets();
  EXPECT_EQ(after[0]["message"], "B");
  EXPECT_EQ(after[0]["synced"], false);
  EXPECT_EQ(after[1]["message"], "A");
  EXPECT_EQ(after[1]["synced"], true);
}

TEST_F(ServiceDeliveryTest, TicketsNeedANameAMessageAndAWayToReply) {
  fake_.Start();
  struct Case {
    json body;
    const char* error;
  };
  // Blank text counts as missing, both in the name and in the email. The last case has no phone
  // either, so there is no way to reply.
  const Case cases[] = {
      {{{"name", " "}, {"message", "Help"}, {"phone", "07"}}, "Please enter your name and describe how we can help."},
      {{{"name", "Mary"}, {"message", ""}, {"email", "m@x.org"}}, "Please enter your name and describe how we can help."},
      {{{"name", "Mary"}, {"message", "Help"}, {"email", "  "}}, "Please include your email or WhatsApp phone so we can reply."},
  };
  for (const Case& c : cases) {
    auto res = server_.Post("/api/zendri/support-ticket", c.body);
    // A refused ticket still answers 200 and carries the error in its body, whereas a refused
    // provider request answers 422.
    EXPECT_EQ(res.status, 200);
    EXPECT_EQ(res.Json(), test::Refused(c.error)) << c.body;
  }
  EXPECT_EQ(Posted("/api/suite/support-ticket"), 0u);
}

TEST_F(ServiceDeliveryTest, AProviderRequestBecomesATicket) {
  fake_.Start();
  json reply = server_.PostOk("/api/zendri/provider-request",
                              {{"providerName", "Onfon"}, {"country", "Kenya"}, {"contact", " 0712 345 678 "}});
  EXPECT_EQ(reply["synced"], true);
  json stored = Tickets()[0];
  // The contact is a phone number, so it is trimmed and stored as the phone, and the email gets a
  // fixed address instead.
  EXPECT_EQ(stored["phone"], "0712 345 678");
  EXPECT_EQ(stored["email"], "providers@zendri.co.ke");
  // The request named no channel, and SMS was filled in.
  EXPECT_EQ(stored["subject"], "[PROVIDER REQUEST] SMS: Onfon (Kenya)");
  EXPECT_EQ(stored["message"], "Channel: SMS | Provider: Onfon | Region: Kenya | Contact: 0712 345 678 | Notes: ");
  auto refused = server_.Post("/api/zendri/provider-request", {{"providerName", " "}});
  EXPECT_EQ(refused.status, 422);
  EXPECT_EQ(refused.Json(), test::Refused("Enter the provider name you would like us to add."));
}

TEST_F(ServiceDeliveryTest, AnErrorReportSaysWhetherItWasSentQueuedOrLost) {
  fake_.Start();
  json report = {{"section", "receipts"}, {"error_message", "x is undefined"}};
  json sent = server_.PostOk("/api/zendri/error-report", report);
  EXPECT_EQ(sent["sent"], true);
  EXPECT_EQ(sent["message"], "Our team at support@zendri.co.ke has been notified.");
  EXPECT_EQ(json::parse(fake_.Seen()[0].body)["section"], "receipts");

  // An HTML error page is not an acceptance, so the report goes to the queue.
  fake_.Answer(503, "<html>Service Unavailable</html>", "text/html");
  json queued = server_.PostOk("/api/zendri/error-report", report);
  EXPECT_EQ(queued["sent"], false);
  EXPECT_EQ(queued["saved"], true);
  EXPECT_EQ(queued["message"], "Error saved locally; will notify support@zendri.co.ke when back online.");
  ASSERT_EQ(Queue().size(), 1u);

  // Once the service is back the queue is delivered and emptied.
  fake_.Answer(200, "{}");
  // Both reports above already reached the fake, so only the increase counts: one more post over
  // two delivery runs.
  size_t before = Posted("/api/suite/error-report");
  DeliverQueuedErrorReports(server_.Context(), server_.State().files, nullptr);
  DeliverQueuedErrorReports(server_.Context(), server_.State().files, nullptr);
  EXPECT_EQ(Posted("/api/suite/error-report"), before + 1);
  // The emptied queue stays on disk as an empty array; the file is not removed.
  EXPECT_EQ(Queue(), json::array());
}

TEST_F(ServiceDeliveryTest, TheErrorQueueKeepsOnlyTheNewestReports) {
  fake_.Start();
  fake_.Answer(500, "down", "text/plain");
  // Five more than the cap, so errors 0 to 4 are dropped. The queue runs from oldest to newest,
  // the reverse of the ticket store, which puts error 5 at the front.
  for (size_t i = 0; i < kErrorReportQueueCap + 5; ++i)
    server_.PostOk("/api/zendri/error-report", {{"error_message", "error " + std::to_string(i)}});
  json queue = Queue();
  ASSERT_EQ(queue.size(), kErrorReportQueueCap);
  EXPECT_EQ(queue[0]["error_message"], "error 5");
  EXPECT_EQ(queue.back()["error_message"], "error " + std::to_string(kErrorReportQueueCap + 4));
}

TEST_F(ServiceDeliveryTest, AnErrorReportThatCannotBeKeptSaysSo) {
  fake_.Start();
  fake_.Answer(500, "down", "text/plain");
  // A folder in place of the file makes the write fail even when the tests run as root, which
  // permission bits would not ensure.
  std::filesystem::create_directories(server_.Context().ErrorReportsFile());  // nothing can be written there
  json lost = server_.PostOk("/api/zendri/error-report", {{"error_message", "boom"}});
  EXPECT_EQ(lost["sent"], false);
  EXPECT_EQ(lost["saved"], false);
  EXPECT_EQ(lost["message"], "The error could not be sent to support@zendri.co.ke and was not saved.");
}

}  // namespace
}  // namespace orvela::suite
