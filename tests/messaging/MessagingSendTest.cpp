/*
 * Posts messages to the server's send endpoint while a local FakeServer stands in for the
 * providers, then checks both ends: the request the provider received and the reply the caller
 * got. Stored settings and the request together choose the provider, so most tests write settings
 * first and then send. The status tells the outcomes apart: 200 for a message accepted, 502 for a
 * provider's refusal, and 422 for missing settings or an unknown choice, which must be caught
 * before anything is sent.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/FakeServer.h"
#include "messaging/SettingsFile.h"
#include "support/TestServer.h"

namespace orvela {
namespace {

// A message that needs escaping in JSON bodies and percent-encoding in form bodies.
const char* const kMessage = "Say \"amen\"\nTomorrow 9am";
// A raw string, so \n here is a backslash and an n, just as the escaped text appears in the body.
const char* const kJsonMessage = R"(Say \"amen\"\nTomorrow 9am)";
// Blanks are %20 and not +, and the line feed is %0A.
const char* const kFormMessage = "Say%20%22amen%22%0ATomorrow%209am";
const char* const kForm = "application/x-www-form-urlencoded";

// Each test gets its own provider and server, so the list of seen requests starts empty.
class MessagingSend : public ::testing::Test {
 protected:
  void SetUp() override {
    // Started first, since its address goes into the variables below; those are set before the
    // server is built, so it finds them in place from the start.
    provider_.Start();
    setenv("ORVELA_TEST_PROVIDER_BASE", provider_.Base().c_str(), 1);
    // This variable holds a complete URL with its path, while the one above holds only a base, to
    // which a segment for each provider, such as /twilio, is added.
    setenv("ZENDRI_MSPACE_URL", (provider_.Base() + "/smsapi/v2/sendtext").c_str(), 1);
    server_ = std::make_unique<test::TestServer>();
  }
  void TearDown() override {
    // The server is gone before the variables are removed, so none of its threads can read the
    // environment while it changes.
    server_.reset();
    unsetenv("ORVELA_TEST_PROVIDER_BASE");
    unsetenv("ZENDRI_MSPACE_URL");
  }
  test::HttpResult Send(const nlohmann::json& body) { return server_->Post("/api/zendri/messaging/send", body); }

  test::FakeServer provider_;
  std::unique_ptr<test::TestServer> server_;
};

// One row of the provider table: settings are stored, request is posted, target to body are what
// the provider must receive, and reply is the exact body the caller must get back.
struct ProviderCase {
  const char* name;
  nlohmann::ordered_json settings;
  nlohmann::json request;
  std::string target;
  // Only the headers listed are compared; a request may carry others.
  std::vector<std::pair<std::string, std::string>> headers;  // exact names
  std::string contentType;
  std::string body;
  std::string reply;
};

// The base address is needed just for the ultramsg row, whose URL is part of its stored settings.
// The other rows rely on the address set in the environment.
std::vector<ProviderCase> ProviderCases(const std::string& base) {
  // Left open on purpose: each SMS row adds the provider's name and the closing characters. The
  // email and WhatsApp replies name no provider, so they are complete.
  const std::string sms = R"({"ok":true,"message":"SMS sent via )";
  const std::string email = R"({"ok":true,"message":"Email sent cleanly!"})";
  const std::string wa = R"({"ok":true,"message":"WhatsApp message sent!"})";
  // The apostrophe in the name shows the two encodings apart: it stays as it is in JSON bodies and
  // becomes %27 in Mailgun's form body.
  const nlohmann::ordered_json mail = {{"apiKey", "key-1"}, {"fromEmail", "office@stmarks.org"}, {"fromName", "St Mark's"}};
  const nlohmann::json toMember = {{"channel", "email"}, {"recipient", "member@example.com"}, {"message", kMessage},
                                   {"subject", "Receipt \"42\""}};
  // Lays config over a copy of the shared mail settings, so a key given there is added or replaces
  // the shared one. The default is a null value, which iterates as empty; only Mailgun passes
  // something, its domain.
  auto emailSettings = [&](const char* provider, nlohmann::ordered_json config = {}) {
    nlohmann::ordered_json c = mail;
    for (auto it = config.begin(); it != config.end(); ++it) c[it.key()] = it.value();
    return nlohmann::ordered_json{{"emailProvider", provider}, {"emailProviderConfig", c}};
  };
  // No channel is given, which makes it an SMS.
  const nlohmann::json toPhone = {{"recipient", "+254712345678"}, {"message", kMessage}};
  nlohmann::json toPhoneWa = toPhone;
  // Mixed case here and lower case in the twilio_wa row: both must reach the WhatsApp channel.
  toPhoneWa["channel"] = "WhatsApp";
  return {
      {"africastalking",
       {{"smsProvider", "africastalking"}, {"smsProviderConfig", {{"username", "stmarks"}, {"apiKey", "AT-KEY"}, {"senderId", "STMARKS"}}}},
       toPhone, "/africastalking/version1/messaging", {{"apiKey", "AT-KEY"}}, kForm,
       std::string("username=stmarks&to=%2B254712345678&message=") + kFormMessage + "&from=STMARKS",
       sms + "Africa's Talking!\"}"},
      {"africastalking sandbox",
       {{"smsProvider", "africastalking"}, {"smsProviderConfig", {{"username", "Sandbox"}, {"apiKey", "AT-KEY"}}}},
       toPhone, "/africastalking-sandbox/version1/messaging", {{"apiKey", "AT-KEY"}}, kForm,
       std::string("username=Sandbox&to=%2B254712345678&message=") + kFormMessage,
       sms + "Africa's Talking!\"}"},
      {"twilio",
       {{"smsProvider", "twilio"}, {"smsProviderConfig", {{"accountSid", "AC123"}, {"authToken", "secret"}, {"fromNumber", "+15005550006"}}}},
       toPhone, "/twilio/2010-04-01/Accounts/AC123/Messages.json", {{"Authorization", "Basic QUMxMjM6c2VjcmV0"}}, kForm,
       std::string("To=%2B254712345678&From=%2B15005550006&Body=") + kFormMessage, sms + "Twilio!\"}"},
      {"vonage",
       {{"smsProvider", "vonage"}, {"smsProviderConfig", {{"apiKey", "vk"}, {"apiSecret", "vs"}}}},
       toPhone, "/vonage/sms/json", {}, "application/json",
       std::string(R"({"api_key":"vk","api_secret":"vs","from":"OrvelaVinto )") + "\u2014" +
           R"( Church Giving & Harambee Suite","to":"254712345678","text":")" + kJsonMessage + "\"}",
       sms + "Vonage!\"}"},
      {"clicksend",
       {{"smsProvider", "clicksend"}, {"smsProviderConfig", {{"username", "u"}, {"apiKey", "k"}}}},
       toPhone, "/clicksend/v3/sms/send", {{"Authorization", "Basic dTpr"}}, "application/json",
       std::string(R"({"messages":[{"source":"zendri","body":")") + kJsonMessage + R"(","to":"+254712345678"}]})",
       sms + "ClickSend!\"}"},
      {"resend", emailSettings("resend"), toMember, "/resend/emails", {{"Authorization", "Bearer key-1"}}, "application/json",
       std::string(R"({"from":"St Mark's <office@stmarks.org>","to":["member@example.com"],"subject":"Receipt \"42\"","text":")") +
           kJsonMessage + "\"}",
       email},
      {"sendgrid", emailSettings("sendgrid"), toMember, "/sendgrid/v3/mail/send", {{"Authorization", "Bearer key-1"}},
       "application/json",
       std::string(R"({"personalizations":[{"to":[{"email":"member@example.com"}]}],"from":{"email":"office@stmarks.org","name":"St Mark's"},"subject":"Receipt \"42\"","content":[{"type":"text/plain","value":")") +
           kJsonMessage + "\"}]}",
       email},
      {"brevo", emailSettings("brevo"), toMember, "/brevo/v3/smtp/email", {{"api-key", "key-1"}}, "application/json",
       std::string(R"({"sender":{"email":"office@stmarks.org","name":"St Mark's"},"to":[{"email":"member@example.com"}],"subject":"Receipt \"42\"","textContent":")") +
           kJsonMessage + "\"}",
       email},
      {"mailgun", emailSettings("mailgun", {{"domain", "mg.stmarks.org"}}), toMember, "/mailgun/v3/mg.stmarks.org/messages",
       {{"Authorization", "Basic YXBpOmtleS0x"}}, kForm,
       std::string("from=St%20Mark%27s%20%3Coffice%40stmarks.org%3E&to=member%40example.com&subject=Receipt%20%2242%22&text=") +
           kFormMessage,
       email},
      {"postmark", emailSettings("postmark"), toMember, "/postmark/email", {{"X-Postmark-Server-Token", "key-1"}},
       "application/json",
       std::string(R"({"From":"office@stmarks.org","To":"member@example.com","Subject":"Receipt \"42\"","TextBody":")") +
           kJsonMessage + "\"}",
       email},
      {"meta_cloud",
       {{"waProvider", "meta_cloud"}, {"waProviderConfig", {{"phoneNumberId", "1234567"}, {"accessToken", "EAAB"}}}},
       toPhoneWa, "/meta/v21.0/1234567/messages", {{"Authorization", "Bearer EAAB"}}, "application/json",
       std::string(R"({"messaging_product":"whatsapp","to":"254712345678","type":"text","text":{"body":")") + kJsonMessage +
           "\"}}",
       wa},
      {"twilio_wa",
       {{"waProvider", "twilio_wa"}, {"waProviderConfig", {{"accountSid", "AC123"}, {"authToken", "secret"}, {"fromNumber", "+15005550006"}}}},
       {{"channel", "whatsapp"}, {"recipient", "0712 345 678"}, {"message", kMessage}},
       "/twilio/2010-04-01/Accounts/AC123/Messages.json", {{"Authorization", "Basic QUMxMjM6c2VjcmV0"}}, kForm,
       std::string("To=whatsapp%3A%2B0712345678&From=whatsapp%3A%2B15005550006&Body=") + kFormMessage, wa},
      {"ultramsg",
       {{"waProvider", "ultramsg"}, {"waProviderConfig", {{"instanceUrl", base + "/instance42/messages/chat"}, {"accessToken", "tok"}}}},
       toPhoneWa, "/instance42/messages/chat", {{"Authorization", "Bearer tok"}}, "application/json",
       std::string(R"({"token":"tok","to":"+254712345678","body":")") + kJsonMessage + "\"}", wa},
  };
}

// One server handles all the rows, so settings written between two sends must take effect without
// a restart.
TEST_F(MessagingSend, EachProviderReceivesItsOwnRequest) {
  for (const ProviderCase& c : ProviderCases(provider_.Base())) {
    SCOPED_TRACE(c.name);
    test::WriteIntegrations(*server_, c.settings);
    // The provider keeps the requests of earlier rows, so the count is taken first; exactly one
    // more afterwards means nothing was sent twice.
    size_t before = provider_.Seen().size();
    auto res = Send(c.request);
    EXPECT_EQ(res.status, 200);
    EXPECT_EQ(res.body, c.reply);
    auto seen = provider_.Seen();
    // An ASSERT, because back() on an empty list is undefined and on an unchanged one would check
    // the previous row's request.
    ASSERT_EQ(seen.size(), before + 1);
    const auto& got = seen.back();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.target, c.target);
    // Compared whole, so an added charset parameter would fail the row.
    EXPECT_EQ(got.HeaderExact("Content-Type"), c.contentType);
    EXPECT_EQ(got.HeaderExact("Accept"), "application/json");
    // Basic credentials are the Base64 of user, colon and password: u:k gives dTpr for ClickSend,
    // and Mailgun's user is the fixed word api, so api:key-1 gives YXBpOmtleS0x.
    for (const auto& [name, value] : c.headers) EXPECT_EQ(got.HeaderExact(name), value) << name;
    // Compared as text and not as parsed JSON, so key order and escaping count as well as the
    // values.
    EXPECT_EQ(got.body, c.body);
  }
}

// The caller's status is 502 whatever the provider answered; the provider's own code, here 401,
// appears only in the message, and the text of its reply is not passed on.
TEST_F(MessagingSend, AProviderRefusalIsA502WithItsStatus) {
  // All three channels are set up at once, so the rows need to change only the channel and the
  // stored provider is used for each.
  test::WriteIntegrations(*server_, {{"smsProvider", "twilio"},
                                     {"smsProviderConfig", {{"accountSid", "AC1"}, {"authToken", "t"}, {"fromNumber", "+1"}}},
                                     {"emailProvider", "postmark"},
                                     {"emailProviderConfig", {{"apiKey", "k"}, {"fromEmail", "a@b.c"}}},
                                     {"waProvider", "meta_cloud"},
                                     {"waProviderConfig", {{"phoneNumberId", "1"}, {"accessToken", "t"}}}});
  // The answer stays in force for all the sends that follow.
  provider_.Answer(401, R"({"message":"Authenticate"})");
  struct Row {
    const char* channel;
    const char* expected;
  } rows[] = {
      {"sms", R"({"ok":false,"error":"Could not send via Twilio (code 401). Please check your settings."})"},
      {"email", R"({"ok":false,"error":"Could not send email (code 401). Please check your email settings."})"},
      {"whatsapp", R"({"ok":false,"error":"Could not send WhatsApp message (code 401). Please check your settings."})"},
  };
  for (const Row& row : rows) {
    auto res = Send({{"channel", row.channel}, {"recipient", "0712345678"}, {"message", "Hi"}});
    EXPECT_EQ(res.status, 502) << row.channel;
    EXPECT_EQ(res.body, row.expected);
  }
}

// Each row leaves out one thing and expects the message for it. A provider in the request can take
// the place of a stored one, and its case does not matter, as AfricasTalking shows. A missing
// config object differs from an empty one: without it the answer is to save credentials first,
// while an empty one lets "pigeon" get as far as being called unsupported.
TEST_F(MessagingSend, MissingSettingsAndChoicesAreRefusedBeforeAnyRequest) {
  struct Row {
    nlohmann::ordered_json settings;
    nlohmann::json request;
    const char* expected;
  } rows[] = {
      {{}, {{"recipient", "0712345678"}, {"message", " "}}, R"({"ok":false,"error":"Enter recipient and message first."})"},
      {{{"smsProvider", "twilio"}}, {{"recipient", "0712345678"}, {"message", "Hi"}},
       R"({"ok":false,"error":"Save your SMS provider credentials first."})"},
      {{{"smsProvider", "twilio"}, {"smsProviderConfig", {{"accountSid", "AC1"}, {"authToken", "t"}}}},
       {{"recipient", "0712345678"}, {"message", "Hi"}},
       R"({"ok":false,"error":"Save your Twilio Account ID, Secret Key & From Number first."})"},
      {{{"smsProviderConfig", {{"username", "u"}}}}, {{"recipient", "1"}, {"message", "Hi"}, {"provider", "AfricasTalking"}},
       R"({"ok":false,"error":"Save your Africa's Talking Username & Secret Key first."})"},
      {{{"smsProviderConfig", {{"apiKey", "k"}}}}, {{"recipient", "1"}, {"message", "Hi"}, {"provider", "vonage"}},
       R"({"ok":false,"error":"Save your Vonage Key & Secret first."})"},
      {{{"smsProviderConfig", {{"apiKey", "k"}}}}, {{"recipient", "1"}, {"message", "Hi"}, {"provider", "clicksend"}},
       R"({"ok":false,"error":"Save your ClickSend Username & Secret Key first."})"},
      {{{"smsProviderConfig", nlohmann::ordered_json::object()}}, {{"recipient", "1"}, {"message", "Hi"}, {"provider", "pigeon"}},
       R"({"ok":false,"error":"Unsupported SMS provider."})"},
      {{}, {{"channel", "email"}, {"recipient", "a@b.c"}, {"message", "Hi"}},
       R"({"ok":false,"error":"Save your Email provider settings first."})"},
      {{{"emailProviderConfig", {{"apiKey", "k"}}}}, {{"channel", "email"}, {"recipient", "a@b.c"}, {"message", "Hi"}},
       R"({"ok":false,"error":"Save your Email Service Key and From Email first."})"},
      {{{"emailProvider", "mailgun"}, {"emailProviderConfig", {{"apiKey", "k"}, {"fromEmail", "o@x.org"}}}},
       {{"channel", "email"}, {"recipient", "a@b.c"}, {"message", "Hi"}}, R"({"ok":false,"error":"Enter your Mailgun domain."})"},
      {{{"emailProviderConfig", {{"apiKey", "k"}, {"fromEmail", "o@x.org"}}}},
       {{"channel", "email"}, {"recipient", "a@b.c"}, {"message", "Hi"}, {"provider", "carrier-pigeon"}},
       R"({"ok":false,"error":"Choose Resend, SendGrid, Brevo, Mailgun, or Postmark."})"},
      {{{"waProvider", "meta_cloud"}}, {{"channel", "whatsapp"}, {"recipient", "1"}, {"message", "Hi"}},
       R"({"ok":false,"error":"Save your WhatsApp Business settings first."})"},
      {{{"waProvider", "meta_cloud"}, {"waProviderConfig", {{"phoneNumberId", "1"}}}},
       {{"channel", "whatsapp"}, {"recipient", "1"}, {"message", "Hi"}},
       R"({"ok":false,"error":"Save your Meta WhatsApp Phone Number ID & Access Key first."})"},
      {{{"waProviderConfig", {{"accountSid", "AC1"}}}}, {{"channel", "whatsapp"}, {"recipient", "1"}, {"message", "Hi"}, {"provider", "twilio_wa"}},
       R"({"ok":false,"error":"Save Twilio WhatsApp credentials first."})"},
      {{{"waProviderConfig", {{"accessToken", "t"}}}}, {{"channel", "whatsapp"}, {"recipient", "1"}, {"message", "Hi"}, {"provider", "ultramsg"}},
       R"({"ok":false,"error":"Save your WhatsApp Service Link & Access Key first."})"},
      {{{"waProviderConfig", nlohmann::ordered_json::object()}}, {{"channel", "whatsapp"}, {"recipient", "1"}, {"message", "Hi"}, {"provider", "telegram"}},
       R"({"ok":false,"error":"Unsupported WhatsApp provider."})"},
      {{}, {{"channel", "fax"}, {"recipient", "1"}, {"message", "Hi"}}, R"({"ok":false,"error":"Unknown messaging channel."})"},
  };
  for (const Row& row : rows) {
    // Written for every row, since all of them share one server and its stored settings.
    test::WriteIntegrations(*server_, row.settings);
    auto res = Send(row.request);
    // The request is printed on failure, as that is what identifies the row.
    EXPECT_EQ(res.status, 422) << row.request;
    EXPECT_EQ(res.body, row.expected) << row.request;
  }
  // One check after the loop covers all the rows, because the provider's list is never cleared in
  // between.
  EXPECT_TRUE(provider_.Seen().empty());
}

// No settings are written and no provider is named, so this is the default. The directWa flag sets
// the reply apart from that of a message really sent.
TEST_F(MessagingSend, WhatsAppByDefaultOpensWhatsAppWithoutARequest) {
  auto res = Send({{"channel", "WhatsApp"}, {"recipient", "0712345678"}, {"message", "Hi"}});
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.body, R"({"ok":true,"directWa":true,"message":"Opening WhatsApp directly."})");
  EXPECT_TRUE(provider_.Seen().empty());
}

// The stored provider is twilio, without credentials, so the send can succeed only if the provider
// in the request wins. The Mspace keys stand at the top level of the settings, not inside
// smsProviderConfig.
TEST_F(MessagingSend, ARequestForMspaceGoesToTheSmsGatewayAndIsLogged) {
  test::WriteIntegrations(*server_, {{"smsProvider", "twilio"},
                                     {"mspaceApiKey", "KEY"},
                                     {"mspaceUsername", "stmarks"},
                                     {"mspaceSenderId", "STMARKS"}});
  // The 111 in this answer is the number that must turn up in the log entry below.
  provider_.Answer(200, R"({"message":[{"status":111}]})");
  auto res = Send({{"recipient", "0712345678"}, {"message", "Hi"}, {"provider", "MSpace"}});
  EXPECT_EQ(res.status, 200);
  // The channel comes back in lower case although the request spelled it MSpace.
  EXPECT_EQ(res.Json()["channel"], "mspace");
  auto seen = provider_.Seen();
  ASSERT_EQ(seen.size(), 1u);
  // This is the path from the URL that SetUp put in ZENDRI_MSPACE_URL.
  EXPECT_EQ(seen[0].target, "/smsapi/v2/sendtext");
  auto log = test::DataFileJson(*server_, "zendri_sms_log.json");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["status"], "Sent (111)");
}

}  // namespace
}  // namespace orvela
