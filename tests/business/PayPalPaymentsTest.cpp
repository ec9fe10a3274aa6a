#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "business/FakeProvider.h"

namespace orvela::test {
namespace {

using nlohmann::json;

const char* const kCreate = "/api/zendri/customer-paypal/create";
const char* const kApprove = "https://paypal.example.test/checkoutnow?token=5O190127TN364715T";

// The order as the provider keeps it: created, approved by the customer, captured once.
class OrderBook {
 public:
  void Serve(FakeProvider& provider, const std::string& base) {
    provider.On("POST " + base + "/v1/oauth2/token", 200, R"({"access_token":"A21AAF","token_type":"Bearer"})");
    provider.On("POST " + base + "/v2/checkout/orders", 201,
                json({{"id", "5O190127TN364715T"},
                      {"status", "CREATED"},
                      {"links", {{{"rel", "self"}, {"href", "https://paypal.example.test/self"}},
                                 {{"rel", "approve"}, {"href", kApprove}}}}})
                    .dump());
    provider.On("GET " + base + "/v2/checkout/orders/5O190127TN364715T", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(json({{"id", "5O190127TN364715T"}, {"status", Status()}}).dump(), "application/json");
    });
    provider.On("POST " + base + "/v2/checkout/orders/5O190127TN364715T/capture",
                [this](const httplib::Request&, httplib::Response& res) {
                  ++captures;
                  SetStatus("completed");
                  res.status = 201;
                  res.set_content(R"({"id":"5O190127TN364715T","status":"COMPLETED"})", "application/json");
                });
  }
  // As the provider writes it, in any letter case.
  void SetStatus(const std::string& status) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
  }
  std::string Status() {
    std::lock_guard<std::mutex> lock(mutex_);
    return status_;
  }
  std::atomic<int> captures{0};

 private:
  std::mutex mutex_;
  std::string status_ = "created";
};

class PayPalPayments : public ::testing::Test {
 protected:
  std::string Verify() { return p.server.Get("/api/zendri/customer-paypal/verify?orderId=5O190127TN364715T").body; }

  PaymentServer p{{{"paypalClientId", " client-id "}, {"paypalClientSecret", "client-secret"}, {"paypalMode", ""}}};
  OrderBook order;
};

TEST_F(PayPalPayments, OrderIsCreatedApprovedAndCapturedOnce) {
  order.Serve(p.provider, "/paypal");
  HttpResult created = p.server.Post(kCreate, {{"amountUsd", 25.5}, {"description", " Choir \"robes\" "}});
  ASSERT_EQ(created.status, 200) << created.body;
  EXPECT_EQ(created.body, std::string(R"({"ok":true,"orderId":"5O190127TN364715T","approve_url":")") + kApprove +
                              R"(","amountUsd":25.50,"message":"PayPal checkout opened ($25.50 USD). Watching live for confirmation..."})");

  auto token = p.provider.Seen("/paypal/v1/oauth2/token");
  ASSERT_EQ(token.size(), 1u);
  EXPECT_EQ(token[0].body, "grant_type=client_credentials");
  EXPECT_EQ(token[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(token[0].Header("Authorization"), "Basic Y2xpZW50LWlkOmNsaWVudC1zZWNyZXQ=");  // client-id:client-secret
  auto orders = p.provider.Seen("/paypal/v2/checkout/orders");
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].body,
            R"({"intent":"CAPTURE","purchase_units":[{"description":"Choir \"robes\"","amount":{"currency_code":"USD","value":"25.50"}}],)"
            R"("application_context":{"shipping_preference":"NO_SHIPPING","user_action":"PAY_NOW"}})");
  EXPECT_EQ(orders[0].Header("Authorization"), "Bearer A21AAF");

  EXPECT_EQ(Verify(), R"({"ok":true,"paid":false,"status":"created","reference":"5O190127TN364715T"})");
  order.SetStatus("APPROVED");  // the customer approves in the browser
  EXPECT_EQ(Verify(), R"({"ok":true,"paid":true,"status":"completed","reference":"5O190127TN364715T"})");
  EXPECT_EQ(Verify(), R"({"ok":true,"paid":true,"status":"completed","reference":"5O190127TN364715T"})");
  EXPECT_EQ(order.captures, 1);
}

TEST_F(PayPalPayments, SandboxModeInAnyCaseUsesTheSandboxAddress) {
  WriteIntegrations(p.server, {{"paypalClientId", "id"}, {"paypalClientSecret", "secret"}, {"paypalMode", " Sandbox "}});
  order.Serve(p.provider, "/paypal-sandbox");
  EXPECT_EQ(p.server.Post(kCreate, {{"amountUsd", 10}}).status, 200);
  EXPECT_EQ(p.provider.Seen("/paypal-sandbox/v2/checkout/orders").size(), 1u);
  EXPECT_TRUE(p.provider.Seen("/paypal/v1/oauth2/token").empty());
}

TEST_F(PayPalPayments, CreateRefusals) {
  struct Case {
    const char* name;
    std::function<void(FakeProvider&)> provider;
    json request;
    int status;
    std::string error;
  };
  auto token = [](int status, const char* body) {
    return [=](FakeProvider& f) { f.On("POST /paypal/v1/oauth2/token", status, body); };
  };
  auto orderReply = [](const std::string& body) {
    return [=](FakeProvider& f) {
      f.On("POST /paypal/v1/oauth2/token", 200, R"({"access_token":"T"})");
      f.On("POST /paypal/v2/checkout/orders", 201, body);
    };
  };
  const std::string noLink = "PayPal did not return an approval link. Verify your Merchant PayPal credentials.";
  const Case cases[] = {
      {"zero", token(200, "{}"), {{"amountUsd", 0}}, 422, "Enter a valid USD amount greater than 0."},
      {"text amount", token(200, "{}"), {{"amountUsd", "5"}}, 422, "Enter a valid USD amount greater than 0."},
      {"below a cent", token(200, "{}"), {{"amountUsd", 0.001}}, 422, "Enter a USD amount of at least 0.01."},
      {"beyond the cap", token(200, "{}"), {{"amountUsd", 1e15}}, 422, "Enter a USD amount of at most 100,000,000."},
      {"rejected keys", token(401, R"({"error":"invalid_client"})"), {{"amountUsd", 5}}, 502,
       "PayPal rejected Merchant Client ID / Secret."},
      {"token not json", token(200, "<html>"), {{"amountUsd", 5}}, 502, "Invalid PayPal token response."},
      {"no approve link", orderReply(R"({"id":"X1","links":[{"rel":"self","href":"https://p.test/x"}]})"),
       {{"amountUsd", 5}}, 502, noLink},
      {"no id", orderReply(json({{"links", {{{"rel", "approve"}, {"href", kApprove}}}}}).dump()), {{"amountUsd", 5}}, 502,
       noLink},
      {"unsafe approve link", orderReply(R"({"id":"X1","links":[{"rel":"approve","href":"file:///etc/passwd"}]})"),
       {{"amountUsd", 5}, {"openBrowser", true}}, 502, noLink},
      {"approve link with a quote", orderReply(R"({"id":"X1","links":[{"rel":"approve","href":"https://p.test/\"x"}]})"),
       {{"amountUsd", 5}, {"openBrowser", true}}, 502, noLink},
      {"order reply not json", orderReply("oops"), {{"amountUsd", 5}}, 502, noLink},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.provider(p.provider);
    size_t before = p.provider.Seen().size();
    HttpResult r = p.server.Post(kCreate, c.request);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.Json(), json({{"ok", false}, {"error", c.error}}));
    if (c.status == 422) {
      EXPECT_EQ(p.provider.Seen().size(), before);
    }
  }
}

TEST_F(PayPalPayments, VerifyWithoutKeysOrOrderOrProvider) {
  HttpResult noId = p.server.Get("/api/zendri/customer-paypal/verify?orderId=");
  EXPECT_EQ(noId.status, 422);
  EXPECT_EQ(noId.body, R"({"ok":false,"paid":false,"error":"Missing orderId."})");
  // The provider answers nothing useful: the payment reads as pending.
  p.provider.On("POST /paypal/v1/oauth2/token", 500, "{}");
  EXPECT_EQ(Verify(), R"({"ok":true,"paid":false,"status":"pending"})");

  WriteIntegrations(p.server, {{"paypalClientId", "id"}});
  HttpResult noKeys = p.server.Get("/api/zendri/customer-paypal/verify?orderId=X");
  EXPECT_EQ(noKeys.status, 200);
  EXPECT_EQ(noKeys.body, R"({"ok":false,"paid":false,"error":"Merchant PayPal credentials not configured."})");
  HttpResult create = p.server.Post(kCreate, {{"amountUsd", 5}});
  EXPECT_EQ(create.status, 422);
  EXPECT_EQ(create.Json()["error"], "Save your Merchant PayPal Client ID and Secret Key above first.");
}

}  // namespace
}  // namespace orvela::test
