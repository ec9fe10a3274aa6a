/*
 * Starts a customer's payment with the provider and later reports how it stands. A charge request
 * is read into a ChargeRequest, its amount is checked and turned into hundredths, and it is tried
 * as a phone prompt first and as a checkout page second; the first attempt to succeed fills the
 * reply. Both handlers read the keys afresh and stop with a 422 when the secret key is empty. The
 * reference ties the two requests together: it goes to the provider and the interface, then
 * returns as the query value to verify.
 */
#include "business/PaystackPayments.h"

#include <optional>
#include <random>

#include <fmt/format.h>

#include "base/Codec.h"
#include "base/Json.h"
#include "base/Text.h"
#include "business/MerchantReplies.h"
#include "messaging/IntegrationSettings.h"
#include "messaging/MessageText.h"
#include "suite/BrowserUrl.h"
#include "suite/HttpRunner.h"

namespace orvela::business {

namespace {

using nlohmann::ordered_json;

struct PaystackKeys {
  std::string secretKey;
  std::string currency;
};

struct ChargeRequest {
  double amount = 0;
  std::string phone;  // "+254..." or ""
  std::string email;
  std::string description;
  bool hostedOnly = false;
  std::string reference;
};

PaystackKeys LoadPaystackKeys(const SuiteContext& context, SettingsFiles& files) {
  ordered_json settings =
      files.WithFiles([&](const HeldFiles& held) { return messaging::LoadIntegrations(context, held); });
  // Trimming keeps stray spaces out of the Authorization header and turns a key of nothing but
  // spaces into an empty one, which the handlers refuse. A currency of " kes " becomes "KES".
  PaystackKeys keys{Trim(TextMember(settings, "paystackSecretKey")),
                    AsciiUpper(Trim(TextMember(settings, "paystackCurrency")))};
  if (keys.currency.empty()) keys.currency = "KES";
  return keys;
}

// Missing members get defaults instead of an error: without an amount the charge holds 0, which
// ToMinorUnits then refuses as not above zero.
ChargeRequest ReadChargeRequest(const SuiteContext& context, const nlohmann::json& object) {
  ChargeRequest charge;
  charge.amount = NumberMember(object, "amount", 0.0);
  charge.phone = messaging::FormatKenyanPhone(TextMember(object, "phone"));
  charge.email = Trim(TextMember(object, "email"));
  if (charge.email.find('@') == std::string::npos) charge.email = context.Addresses().Hosts().paymentPlaceholderEmail;
  charge.description = Trim(TextMember(object, "description"));
  if (charge.description.empty()) charge.description = context.AppName() + " Customer Payment";
  charge.hostedOnly = BoolMember(object, "hostedOnly", false);
  // Made once per request, so the prompt and the checkout that may follow it carry the same
  // reference.
  charge.reference = NewMerchantReference();
  return charge;
}

// In the order not above zero, below one cent, above the cap. The last text spells out
// kMaxPaymentAmount, so the two must change together.
const AmountMessages kAmountMessages = {"Enter a payment amount greater than zero.",
                                        "Enter a payment amount of at least 0.01.",
                                        "Enter a payment amount of at most 100,000,000."};

suite::HttpResult PostToPaystack(const SuiteContext& context, const PaystackKeys& keys, const std::string& path,
                                 const ordered_json& body) {
  return suite::HttpRequest("POST", context.Addresses().ProviderBaseUrl(suite::kPaystack) + path, DumpJson(body),
                            "application/json", "application/json", {"Authorization: Bearer " + keys.secretKey});
}

// The provider's reply when the call went through and it is a JSON object whose "status" is true.
std::optional<ordered_json> Accepted(const suite::HttpResult& result) {
  if (!result.ok) return std::nullopt;
  // With exceptions turned off, a malformed body parses to a discarded value, which is not an
  // object and so fails the next test.
  ordered_json reply = ordered_json::parse(result.body, nullptr, false);
  if (!reply.is_object() || !BoolMember(reply, "status", false)) return std::nullopt;
  return reply;
}

// The members every start of a payment sends, in the provider's order.
ordered_json PaymentBody(const PaystackKeys& keys, const ChargeRequest& charge, int64_t minorUnits) {
  ordered_json body;
  body["email"] = charge.email;
  body["amount"] = minorUnits;
  body["currency"] = keys.currency;
  body["reference"] = charge.reference;
  return body;
}

// Returns true once the provider has accepted the prompt and the reply is written. On false the
// reply is untouched, so the caller can go on to the checkout.
bool SendPrompt(const SuiteContext& context, const PaystackKeys& keys, const ChargeRequest& charge,
                int64_t minorUnits, ApiReply& reply) {
  ordered_json body = PaymentBody(keys, charge, minorUnits);
  body["mobile_money"] = {{"phone", charge.phone}, {"provider", "mpesa"}};
  body["metadata"] = {{"description", charge.description}, {"app_slug", context.Slug()}};
  if (!Accepted(PostToPaystack(context, keys, "/charge", body))) return false;
  reply.body = fmt::format(
      R"({{"ok":true,"reference":"{0}","phone":"{1}","amount":{2:.2f},"message":"M-Pesa STK prompt sent to customer ({1}). Watching for confirmation..."}})",
      JsonEscape(charge.reference), JsonEscape(charge.phone), charge.amount);
  return true;
}

// The checkout link of an accepted initialisation, when it is one a browser may safely open.
std::string CheckoutLink(const std::optional<ordered_json>& accepted) {
  const ordered_json* data = accepted ? FindMember(*accepted, "data") : nullptr;
  std::string link = data ? TextMember(*data, "authorization_url") : std::string();
  return suite::IsOpenableUrl(link) ? Trim(link) : std::string();
}

bool StartCheckout(const SuiteContext& context, const PaystackKeys& keys, const ChargeRequest& charge,
                   int64_t minorUnits, ApiReply& reply) {
  ordered_json body = PaymentBody(keys, charge, minorUnits);
  std::string link = CheckoutLink(Accepted(PostToPaystack(context, keys, "/transaction/initialize", body)));
  if (link.empty()) return false;
  reply.body = fmt::format(
      R"({{"ok":true,"fallback_checkout":true,"reference":"{}","authorization_url":"{}","message":"Paystack checkout link ready. Watching live for customer payment confirmation..."}})",
      JsonEscape(charge.reference), JsonEscape(link));
  return true;
}

// The provider's "data" object about the reference; nothing when the call or its reply failed.
std::optional<ordered_json> TransactionData(const SuiteContext& context, const PaystackKeys& keys,
                                            const std::string& reference) {
  std::string url =
      context.Addresses().ProviderBaseUrl(suite::kPaystack) + "/transaction/verify/" + UrlEncode(reference);
  suite::HttpResult result =
      suite::HttpRequest("GET", url, "", "", "application/json", {"Authorization: Bearer " + keys.secretKey});
  // A failed call gives a null value and a malformed body a discarded one, so the lookup below
  // must cope with something that is not an object.
  ordered_json answer = result.ok ? ordered_json::parse(result.body, nullptr, false) : ordered_json();
  const ordered_json* data = FindMember(answer, "data");
  if (!data || !data->is_object()) return std::nullopt;
  return *data;
}

// Turns the provider's hundredths back into the main unit, 125050 becoming 1250.50. Only the
// status "success", compared in lower case, counts as paid; another status is passed on with paid
// false, and a missing one reads as "pending".
void TransactionReply(const ordered_json& data, const std::string& reference, ApiReply& reply) {
  std::string status = AsciiLower(TextMember(data, "status", "pending"));
  double amount = NumberMember(data, "amount", 0.0) / 100.0;
  reply.body = fmt::format(
      R"({{"ok":true,"paid":{},"status":"{}","reference":"{}","amount":{:.2f},"gateway_response":"{}"}})",
      status == "success" ? "true" : "false", JsonEscape(status), JsonEscape(reference), amount,
      JsonEscape(TextMember(data, "gateway_response")));
}

}  // namespace

std::string NewMerchantReference() {
  // One generator per thread, seeded on that thread's first call, so no lock is needed. The tail
  // has three digits across its whole range, which keeps the reference at 24 characters.
  static thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<int> tail(100, 998);
  return "MERCH_" + NowLocal("%Y%m%d%H%M%S") + "_" + std::to_string(tail(generator));
}

void HandlePaystackCharge(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                          ApiReply& reply) {
  PaystackKeys keys = LoadPaystackKeys(context, files);
  if (keys.secretKey.empty()) {
    ErrorReply(reply,
               "Configure your Merchant Paystack Secret Key (sk_live_... or sk_test_...) in Paystack & Bulk SMS "
               "settings first.",
               422);
    return;
  }
  ChargeRequest charge = ReadChargeRequest(context, request.object);
  MinorUnits minor = ToMinorUnits(charge.amount);
  // Past this point the units lie between 1 and 10,000,000,000, the cap of 100,000,000 times 100,
  // which is more than 32 bits can hold.
  if (RefuseAmount(minor, kAmountMessages, reply)) return;
  // The tests run left to right, so the prompt is sent only when one is wanted and there is a
  // phone to send it to. A refused prompt, or one whose answer was lost, falls through to the
  // checkout.
  if (!charge.hostedOnly && !charge.phone.empty() && SendPrompt(context, keys, charge, minor.units, reply)) return;
  if (StartCheckout(context, keys, charge, minor.units, reply)) return;
  ordered_json refused;
  refused["ok"] = false;
  refused["error"] =
      "Paystack rejected customer charge initiation. Check your Merchant Paystack Secret Key and currency.";
  refused["reference"] = charge.reference;
  JsonReply(reply, refused, 502);
}

void HandlePaystackVerify(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                          ApiReply& reply) {
  std::string reference = Trim(request.QueryValue("reference"));
  if (reference.empty()) {
    UnpaidRefusal(reply, "Missing reference.", 422);
    return;
  }
  PaystackKeys keys = LoadPaystackKeys(context, files);
  if (keys.secretKey.empty()) {
    UnpaidRefusal(reply, "Merchant Paystack Secret Key not configured.", 422);
    return;
  }
  std::optional<ordered_json> data = TransactionData(context, keys, reference);
  if (data)
    TransactionReply(*data, reference, reply);
  else
    PendingPaymentReply(reply);
}

}  // namespace orvela::business
