#include <gtest/gtest.h>

#include <regex>

#include "business/FakeProvider.h"

namespace orvela::test {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

const char* const kCharge = "/api/zendri/customer-paystack/charge";
const char* const kPrompt = "POST /paystack/charge";
const char* const kInitialize = "POST /paystack/transaction/initialize";
const char* const kCheckoutLink = "https://checkout.example.test/pay/abc123";

bool IsMerchantReference(const std::string& reference) {
  return std::regex_match(reference, std::regex("MERCH_[0-9]{14}_[0-9]{3}"));
}

class PaystackPayments : public ::testing::Test {
 protected:
  void AcceptCheckout(const std::string& link = kCheckoutLink) {
    p.provider.On(kInitialize, 200, json({{"status", true}, {"data", {{"authorization_url", link}}}}).dump());
  }
  json SentBody(const std::string& path, size_t index = 0) {
    auto seen = p.provider.Seen(path);
    return index < seen.size() ? json::parse(seen[index].body, nullptr, false) : json();
  }

  PaymentServer p{{{"paystackSecretKey", "sk_test_abc123"}, {"paystackCurrency", " kes "}}};
};

TEST_F(PaystackPayments, PromptGoesToThePhoneWithTheAmountInCents) {
  p.provider.On(kPrompt, 200, R"({"status":true,"data":{"status":"send_otp"}})");
  HttpResult r = p.server.Post(kCharge, {{"amount", 1500}, {"phone", "0712 345 678"}, {"email", "giver@example.com"},
                                         {"description", " Harambee pledge "}});
  ASSERT_EQ(r.status, 200) << r.body;
  std::string reference = r.Json()["reference"];
  EXPECT_TRUE(IsMerchantReference(reference)) << reference;
  EXPECT_EQ(r.body, R"({"ok":true,"reference":")" + reference +
                        R"(","phone":"+254712345678","amount":1500.00,"message":"M-Pesa STK prompt sent to customer )"
                        R"((+254712345678). Watching for confirmation..."})");

  auto seen = p.provider.Seen("/paystack/charge");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].body, R"({"email":"giver@example.com","amount":150000,"currency":"KES","reference":")" + reference +
                              R"(","mobile_money":{"phone":"+254712345678","provider":"mpesa"},)"
                              R"("metadata":{"description":"Harambee pledge","app_slug":"orvela-vinto"}})");
  EXPECT_EQ(seen[0].Header("Authorization"), "Bearer sk_test_abc123");
  EXPECT_EQ(seen[0].Header("Content-Type"), "application/json");
  EXPECT_EQ(seen[0].Header("Accept"), "application/json");
  EXPECT_TRUE(p.provider.Seen("/paystack/transaction/initialize").empty());
}

TEST_F(PaystackPayments, RefusedPromptOrNoPhoneFallsBackToHostedCheckout) {
  p.provider.On(kPrompt, 400, R"({"status":false,"message":"Charge attempted"})");
  AcceptCheckout();
  struct Case {
    json request;
    size_t prompts;  // prompt requests the provider should have seen so far
  };
  const Case cases[] = {
      {{{"amount", 250.5}, {"phone", "0712345678"}}, 1},
      {{{"amount", 250.5}}, 1},
      {{{"amount", 250.5}, {"phone", "0712345678"}, {"hostedOnly", true}}, 1},
      {{{"amount", 250.5}, {"phone", 712345678}}, 1},  // a phone that is not text counts as none
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].request.dump());
    HttpResult r = p.server.Post(kCharge, cases[i].request);
    ASSERT_EQ(r.status, 200) << r.body;
    std::string reference = r.Json()["reference"];
    EXPECT_EQ(r.body, R"({"ok":true,"fallback_checkout":true,"reference":")" + reference + R"(","authorization_url":")" +
                          kCheckoutLink +
                          R"(","message":"Paystack checkout link ready. Watching live for customer payment confirmation..."})");
    EXPECT_EQ(p.provider.Seen("/paystack/charge").size(), cases[i].prompts);
    json init = SentBody("/paystack/transaction/initialize", i);
    EXPECT_EQ(init, json({{"email", "payments@zendri.co.ke"}, {"amount", 25050}, {"currency", "KES"}, {"reference", reference}}));
  }
}

TEST_F(PaystackPayments, RefusedChargeAnswers502WithTheReference) {
  p.provider.On(kPrompt, 200, R"({"status":false})");
  const char* initReplies[] = {R"({"status":false,"message":"Invalid key"})", "<html>bad gateway</html>",
                               R"({"status":true,"data":{}})",
                               // A link no browser should be sent to counts as no link.
                               R"x({"status":true,"data":{"authorization_url":"javascript:alert(1)"}})x",
                               R"({"status":true,"data":{"authorization_url":"https://x.test/a'b"}})"};
  for (const char* init : initReplies) {
    SCOPED_TRACE(init);
    p.provider.On(kInitialize, 200, init);
    HttpResult r = p.server.Post(kCharge, {{"amount", 100}, {"phone", "0712345678"}});
    EXPECT_EQ(r.status, 502);
    json reply = r.Json();
    EXPECT_EQ(reply["ok"], false);
    EXPECT_EQ(reply["error"], "Paystack rejected customer charge initiation. Check your Merchant Paystack Secret Key and currency.");
    EXPECT_EQ(reply["reference"], SentBody("/paystack/charge", p.provider.Seen("/paystack/charge").size() - 1)["reference"]);
  }
}

// The prompt reached the provider but its answer was lost: the giver's phone may be ringing. The
// reply names the reference, and verifying it later finds the payment made.
TEST_F(PaystackPayments, PromptWhoseAnswerWasLostVerifiesLaterAsPaid) {
  p.provider.DropAfterReading(kPrompt);
  p.provider.On(kInitialize, 400, R"({"status":false,"message":"Duplicate Transaction Reference"})");
  HttpResult r = p.server.Post(kCharge, {{"amount", 1000}, {"phone", "0712345678"}});
  ASSERT_EQ(r.status, 502) << r.body;
  std::string reference = r.Json()["reference"];
  ASSERT_EQ(p.provider.Seen("/paystack/charge").size(), 1u);
  EXPECT_EQ(SentBody("/paystack/charge")["reference"], reference);

  p.provider.On("GET /paystack/transaction/verify/" + reference, 200,
                R"({"status":true,"data":{"status":"success","amount":100000,"gateway_response":"Approved"}})");
  HttpResult v = p.server.Get("/api/zendri/customer-paystack/verify?reference=" + reference);
  EXPECT_EQ(v.status, 200);
  EXPECT_EQ(v.body, R"({"ok":true,"paid":true,"status":"success","reference":")" + reference +
                        R"(","amount":1000.00,"gateway_response":"Approved"})");
}

TEST_F(PaystackPayments, AmountsAreConvertedOrRefusedBeforeAnyProviderCall) {
  p.provider.On(kPrompt, 200, R"({"status":true})");
  struct Case {
    const char* amountJson;
    long long cents;  // -1: refused with 422
    const char* error;
  };
  const Case cases[] = {
      {"0.125", 12, ""},  // 12.5 is a tie and goes to the even number
      {"0.135", 14, ""},
      {"10.50", 1050, ""},
      {"100000000", 10000000000LL, ""},
      {"0", -1, "Enter a payment amount greater than zero."},
      {"-5", -1, "Enter a payment amount greater than zero."},
      {"\"100\"", -1, "Enter a payment amount greater than zero."},
      {"0.004", -1, "Enter a payment amount of at least 0.01."},
      {"0.005", -1, "Enter a payment amount of at least 0.01."},
      {"100000000.01", -1, "Enter a payment amount of at most 100,000,000."},
      {"1e300", -1, "Enter a payment amount of at most 100,000,000."},
      {"1e400", -1, "Enter a payment amount greater than zero."},  // not JSON the program can read: no amount
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amountJson);
    size_t before = p.provider.Seen().size();
    HttpResult r = p.server.Request("POST", kCharge, std::string(R"({"phone":"0712345678","amount":)") + c.amountJson + "}");
    if (c.cents < 0) {
      EXPECT_EQ(r.status, 422);
      EXPECT_EQ(r.Json(), json({{"ok", false}, {"error", c.error}}));
      EXPECT_EQ(p.provider.Seen().size(), before);
    } else {
      EXPECT_EQ(r.status, 200) << r.body;
      ASSERT_EQ(p.provider.Seen().size(), before + 1);
      EXPECT_EQ(json::parse(p.provider.Seen().back().body)["amount"], c.cents);
    }
  }
}

TEST_F(PaystackPayments, VerifyReportsTheProviderStatusAndKeepsPollingOnFailures) {
  const std::string path = "GET /paystack/transaction/verify/MERCH_1";
  struct Case {
    int status;
    std::string providerReply;
    std::string expected;
  };
  const Case cases[] = {
      {200, R"({"status":true,"data":{"status":"SUCCESS","amount":12345,"gateway_response":"Successful"}})",
       R"({"ok":true,"paid":true,"status":"success","reference":"MERCH_1","amount":123.45,"gateway_response":"Successful"})"},
      {200, R"({"status":true,"data":{"status":"abandoned","amount":500}})",
       R"({"ok":true,"paid":false,"status":"abandoned","reference":"MERCH_1","amount":5.00,"gateway_response":""})"},
      {200, R"({"status":true,"data":{"status":"failed","amount":500,"gateway_response":"Declined"}})",
       R"({"ok":true,"paid":false,"status":"failed","reference":"MERCH_1","amount":5.00,"gateway_response":"Declined"})"},
      {200, R"({"status":true,"data":{"amount":500}})",
       R"({"ok":true,"paid":false,"status":"pending","reference":"MERCH_1","amount":5.00,"gateway_response":""})"},
      {404, R"({"status":false,"message":"Transaction reference not found"})", R"({"ok":true,"paid":false,"status":"pending"})"},
      {200, "not json", R"({"ok":true,"paid":false,"status":"pending"})"},
      {200, R"({"status":true,"data":"text"})", R"({"ok":true,"paid":false,"status":"pending"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.providerReply);
    p.provider.On(path, c.status, c.providerReply);
    HttpResult r = p.server.Get("/api/zendri/customer-paystack/verify?reference=MERCH_1");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, c.expected);
  }
  auto seen = p.provider.Seen("/paystack/transaction/verify/MERCH_1");
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].Header("Authorization"), "Bearer sk_test_abc123");
}

// The query value is taken as it arrives (not decoded) and encoded once for the provider's path.
TEST_F(PaystackPayments, VerifyEncodesTheReferenceInThePath) {
  p.provider.On("GET /paystack/transaction/verify/A/B:C", 200, R"({"data":{"status":"success","amount":100}})");
  HttpResult r = p.server.Get("/api/zendri/customer-paystack/verify?reference=A/B:C");
  EXPECT_EQ(r.Json()["paid"], true) << r.body;
  EXPECT_EQ(p.provider.Seen().back().target, "/paystack/transaction/verify/A%2FB%3AC");
}

TEST_F(PaystackPayments, MissingReferenceOrKeyIsRefused) {
  HttpResult noRef = p.server.Get("/api/zendri/customer-paystack/verify?reference=");
  EXPECT_EQ(noRef.status, 422);
  EXPECT_EQ(noRef.body, R"({"ok":false,"paid":false,"error":"Missing reference."})");

  WriteIntegrations(p.server, {{"paystackSecretKey", "  "}});
  HttpResult verify = p.server.Get("/api/zendri/customer-paystack/verify?reference=MERCH_1");
  EXPECT_EQ(verify.status, 422);
  EXPECT_EQ(verify.body, R"({"ok":false,"paid":false,"error":"Merchant Paystack Secret Key not configured."})");
  HttpResult charge = p.server.Post(kCharge, {{"amount", 100}});
  EXPECT_EQ(charge.status, 422);
  EXPECT_EQ(charge.Json()["error"],
            "Configure your Merchant Paystack Secret Key (sk_live_... or sk_test_...) in Paystack & Bulk SMS settings first.");
  EXPECT_TRUE(p.provider.Seen().empty());
}

}  // namespace
}  // namespace orvela::test
