/*
 * Takes a PayPal payment in two requests. Create checks the amount, gets an access token, places
 * an order and hands back its approval link; verify, called repeatedly with the order id, reads
 * the order and captures it once the payer has approved. No order or token is kept here between
 * requests: each one loads the keys and asks for a new token. Failures while creating travel as a
 * Result, while a verify that cannot read the order answers pending.
 */
#include "business/PayPalPayments.h"

#include <fmt/format.h>

#include "base/Codec.h"
#include "base/Json.h"
#include "base/Text.h"
#include "business/MerchantReplies.h"
#include "messaging/IntegrationSettings.h"
#include "suite/BrowserUrl.h"
#include "suite/HttpRunner.h"

namespace orvela::business {

namespace {

using nlohmann::ordered_json;

struct PayPalKeys {
  std::string clientId;
  std::string clientSecret;
  std::string mode;
  bool Configured() const { return !clientId.empty() && !clientSecret.empty(); }
};

PayPalKeys LoadPayPalKeys(const SuiteContext& context, SettingsFiles& files) {
  ordered_json settings =
      files.WithFiles([&](const HeldFiles& held) { return messaging::LoadIntegrations(context, held); });
  PayPalKeys keys{Trim(TextMember(settings, "paypalClientId")), Trim(TextMember(settings, "paypalClientSecret")),
                  Trim(TextMember(settings, "paypalMode"))};
  // Only "sandbox" selects the test service in PayPalAccessToken, so a blank or misspelt mode goes
  // to the live one.
  if (keys.mode.empty()) keys.mode = "live";
  return keys;
}

std::string BearerLine(const PayPalAccess& access) { return "Authorization: Bearer " + access.token; }

std::string OrderUrl(const PayPalAccess& access, const std::string& orderId) {
  // The id comes from the request, so it is encoded to stay a single path segment.
  return access.baseUrl + "/v2/checkout/orders/" + UrlEncode(orderId);
}

const AmountMessages kAmountMessages = {"Enter a valid USD amount greater than 0.",
                                        "Enter a USD amount of at least 0.01.",
                                        "Enter a USD amount of at most 100,000,000."};

// Builds the value from whole cents, without floating point: 1234 gives "12.34" and 5 gives
// "0.05". The cents must not be negative, which RefuseAmount sees to beforehand. The description
// is free text and is escaped so that quotes in it cannot end the JSON string.
std::string OrderText(const std::string& description, int64_t cents) {
  return fmt::format(
      R"({{"intent":"CAPTURE","purchase_units":[{{"description":"{}","amount":{{"currency_code":"USD","value":"{}.{:02d}"}}}}],"application_context":{{"shipping_preference":"NO_SHIPPING","user_action":"PAY_NOW"}}}})",
      JsonEscape(description), cents / 100, static_cast<int>(cents % 100));
}

struct CreatedOrder {
  std::string id;
  std::string approveUrl;  // only a link the browser may safely open
};

CreatedOrder ReadCreatedOrder(const std::string& body) {
  // Parsing without exceptions turns an unreadable body into a discarded value, so a bad answer
  // does not throw.
  ordered_json reply = ordered_json::parse(body, nullptr, false);
  CreatedOrder order{TextMember(reply, "id"), {}};
  const ordered_json* links = FindMember(reply, "links");
  if (!links || !links->is_array()) return order;
  for (const ordered_json& link : *links) {
    // Only the first "approve" link counts. If it may not be opened, approveUrl stays empty and
    // CreateOrder refuses the order.
    if (TextMember(link, "rel") != "approve") continue;
    std::string href = TextMember(link, "href");
    if (suite::IsOpenableUrl(href)) order.approveUrl = Trim(href);
    break;
  }
  return order;
}

// Asks the provider for the order; its id and a safe approval link, or the refusal to answer with.
Result CreateOrder(const SuiteContext& context, const PayPalKeys& keys, const std::string& orderText,
                   CreatedOrder& order) {
  // Missing keys are the user's to correct and give 422 before any network call; failures on the
  // provider's side give 502.
  if (!keys.Configured())
    return Result::Refused(422, "Save your Merchant PayPal Client ID and Secret Key above first.");
  PayPalAccess access = PayPalAccessToken(context, keys.clientId, keys.clientSecret, keys.mode);
  if (!access.ok) return Result::Refused(502, access.error);
  suite::HttpResult created = suite::HttpRequest("POST", access.baseUrl + "/v2/checkout/orders", orderText,
                                                 "application/json", "application/json", {BearerLine(access)});
  if (!created.ok) return Result::Refused(502, "Could not create PayPal order.");
  order = ReadCreatedOrder(created.body);
  // Both parts are needed: the link for the payer to approve, the id for the verify requests that
  // follow.
  if (order.id.empty() || order.approveUrl.empty())
    return Result::Refused(502, "PayPal did not return an approval link. Verify your Merchant PayPal credentials.");
  return Result::Ok();
}

// The order's status in capitals after reading it and, once approved, capturing it.
std::string SettledStatus(const PayPalAccess& access, const std::string& orderId, const std::string& orderBody) {
  // The starting value stands when the body is not a JSON object, so an unreadable order counts as
  // unpaid.
  std::string status = "PENDING";
  ordered_json order = ordered_json::parse(orderBody, nullptr, false);
  if (order.is_object()) status = AsciiUpper(TextMember(order, "status", "PENDING"));
  // Only an approved order is captured. One already completed returns here, so repeated verify
  // requests do not capture it again.
  if (status != "APPROVED") return status;
  suite::HttpResult capture = suite::HttpRequest("POST", OrderUrl(access, orderId) + "/capture", "{}",
                                                 "application/json", "application/json", {BearerLine(access)});
  ordered_json captured = capture.ok ? ordered_json::parse(capture.body, nullptr, false) : ordered_json();
  // A failed or unreadable capture leaves the status at APPROVED, so the next verify request tries
  // the capture again.
  return captured.is_object() ? AsciiUpper(TextMember(captured, "status", status)) : status;
}

}  // namespace

PayPalAccess PayPalAccessToken(const SuiteContext& context, const std::string& clientId,
                               const std::string& clientSecret, const std::string& mode) {
  PayPalAccess access;
  bool sandbox = AsciiLower(Trim(mode)) == "sandbox";
  access.baseUrl = context.Addresses().ProviderBaseUrl(sandbox ? suite::kPayPalSandbox : suite::kPayPal);
  // HTTP Basic authentication takes the id and secret joined by a colon, in Base64. Base64 hides
  // nothing, so this text is as secret as the key itself.
  std::string credentials = Base64Encode(clientId + ":" + clientSecret);
  suite::HttpResult result = suite::HttpRequest("POST", access.baseUrl + "/v1/oauth2/token",
                                                "grant_type=client_credentials", "application/x-www-form-urlencoded",
                                                "application/json", {"Authorization: Basic " + credentials});
  if (!result.ok) {
    access.error = "Could not connect to PayPal OAuth2 server.";
    return access;
  }
  ordered_json reply = ordered_json::parse(result.body, nullptr, false);
  access.token = TextMember(reply, "access_token");
  access.ok = !access.token.empty();
  // The unreadable answer is tested first because it also leaves the token empty and would
  // otherwise be reported as rejected credentials.
  if (reply.is_discarded())
    access.error = "Invalid PayPal token response.";
  else if (!access.ok)
    access.error = "PayPal rejected Merchant Client ID / Secret.";
  return access;
}

void HandlePayPalCreate(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                        ApiReply& reply) {
  double amount = NumberMember(request.object, "amountUsd", 0.0);
  std::string description = Trim(TextMember(request.object, "description"));
  if (description.empty()) description = context.AppName() + " Customer Payment";
  MinorUnits minor = ToMinorUnits(amount);
  // Stops a bad amount before the keys are loaded or the provider is contacted.
  if (RefuseAmount(minor, kAmountMessages, reply)) return;
  CreatedOrder order;
  Result created = CreateOrder(context, LoadPayPalKeys(context, files), OrderText(description, minor.units), order);
  if (!created) {
    ErrorReply(reply, created);
    return;
  }
  // The browser opens on the machine running this program, and only when the request asks for it;
  // the link is in the reply either way.
  if (BoolMember(request.object, "openBrowser", false)) suite::OpenInBrowser(order.approveUrl);
  // Status and content type keep the ApiReply defaults, 200 and JSON. Argument 2 is used twice, so
  // the member and the sentence show the same two-decimal amount.
  reply.body = fmt::format(
      R"({{"ok":true,"orderId":"{0}","approve_url":"{1}","amountUsd":{2:.2f},"message":"PayPal checkout opened (${2:.2f} USD). Watching live for confirmation..."}})",
      JsonEscape(order.id), JsonEscape(order.approveUrl), amount);
}

void HandlePayPalVerify(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                        ApiReply& reply) {
  std::string orderId = Trim(request.QueryValue("orderId"));
  if (orderId.empty()) {
    UnpaidRefusal(reply, "Missing orderId.", 422);
    return;
  }
  PayPalKeys keys = LoadPayPalKeys(context, files);
  if (!keys.Configured()) {
    UnpaidRefusal(reply, "Merchant PayPal credentials not configured.", 200);
    // Missing credentials answer with status 200 and "ok" false, so the caller has to look at the
    // body and not just at the status.
    return;
  }
  PayPalAccess access = PayPalAccessToken(context, keys.clientId, keys.clientSecret, keys.mode);
  suite::HttpResult order = access.ok ? suite::HttpRequest("GET", OrderUrl(access, orderId), "", "",
                                                           "application/json", {BearerLine(access)})
                                      : suite::HttpResult{};
  // A failed order read counts as "not known yet" instead of an error, so a brief network failure
  // does not end the polling.
  if (!order.ok) {
    PendingPaymentReply(reply);
    return;
  }
  std::string status = SettledStatus(access, orderId, order.body);
  // Only COMPLETED counts as paid. An order approved but not captured reports "paid" false with
  // status "approved".
  reply.body = fmt::format(R"({{"ok":true,"paid":{},"status":"{}","reference":"{}"}})",
                           status == "COMPLETED" ? "true" : "false", JsonEscape(AsciiLower(status)),
                           JsonEscape(orderId));
}

}  // namespace orvela::business
