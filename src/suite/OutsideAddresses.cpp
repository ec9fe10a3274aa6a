/*
 * Works out the address of each outside service from environment variables, stored settings and
 * the values held in OutsideHosts. Variables are read again on each call, so a change takes effect
 * without building a new OutsideAddresses. The order of the checks sets the precedence: the first
 * address that is not empty wins. Most results have no trailing slash, because callers append
 * paths that begin with one.
 */
#include "suite/OutsideAddresses.h"

#include "base/Json.h"
#include "base/Text.h"
#include "platform/Platform.h"
#include "suite/OutsideHosts.h"

namespace orvela::suite {

namespace {

// The messaging providers' public API addresses; the payment providers' are build settings.
const std::map<std::string, std::string>& BuiltInProviders() {
  // Built once, on the first call, and shared by reference afterwards; AllAt also takes its list
  // of tags from here.
  static const std::map<std::string, std::string> providers = {
      {"africastalking", "https://api.africastalking.com"},
      {"africastalking-sandbox", "https://api.sandbox.africastalking.com"},
      {"twilio", "https://api.twilio.com"},
      {"vonage", "https://rest.nexmo.com"},
      {"clicksend", "https://rest.clicksend.com"},
      {"resend", "https://api.resend.com"},
      {"sendgrid", "https://api.sendgrid.com"},
      {"brevo", "https://api.brevo.com"},
      {"mailgun", "https://api.mailgun.net"},
      {"postmark", "https://api.postmarkapp.com"},
      {"meta", "https://graph.facebook.com"},
      {kPaystack, WithoutTrailingSlash(ORVELA_BUILTIN_PAYSTACK_API_BASE)},
      {kPayPal, WithoutTrailingSlash(ORVELA_BUILTIN_PAYPAL_API_BASE)},
      {kPayPalSandbox, WithoutTrailingSlash(ORVELA_BUILTIN_PAYPAL_SANDBOX_API_BASE)},
  };
  return providers;
}

std::string EnvironmentAddress(const char* name) {
  // An unset variable and an empty one both give "", which callers read as "not overridden".
  return WithoutTrailingSlash(platform::GetEnvNoCase(name).value_or(""));
}

// The one place the test seam is read; "" outside tests.
std::string TestProviderBase() { return EnvironmentAddress("ORVELA_TEST_PROVIDER_BASE"); }

}  // namespace

bool IsHttpsOrLoopback(const std::string& url) {
  std::string lower = AsciiLower(Trim(url));
  if (StartsWith(lower, "https://")) return true;
  for (const char* local : {"http://127.0.0.1:", "http://127.0.0.1/", "http://localhost:", "http://localhost/",
                            "http://[::1]:", "http://[::1]/"})
    if (StartsWith(lower, local)) return true;
  return false;
}

OutsideHosts OutsideHosts::BuiltIn() {
  return {WithoutTrailingSlash(ORVELA_BUILTIN_MAKER_SERVICE_BASE), ORVELA_BUILTIN_SMS_GATEWAY_ENDPOINT,
          ORVELA_BUILTIN_MAKER_CONTACT_EMAIL, BuiltInProviders(), ORVELA_BUILTIN_PAYMENT_PLACEHOLDER_EMAIL};
}

OutsideHosts OutsideHosts::AllAt(const std::string& base) {
  std::string root = WithoutTrailingSlash(base);
  OutsideHosts hosts{root, root + "/smsapi/v2/sendtext", ORVELA_BUILTIN_MAKER_CONTACT_EMAIL, {},
                     ORVELA_BUILTIN_PAYMENT_PLACEHOLDER_EMAIL};
  for (const auto& [tag, builtIn] : BuiltInProviders()) hosts.providerBases[tag] = root + "/" + tag;
  return hosts;
}

OutsideAddresses::OutsideAddresses(OutsideHosts hosts) : hosts_(std::move(hosts)) {}

std::string OutsideAddresses::ApiBaseUrl() const {
  std::string fromEnv = EnvironmentAddress("ZENDRI_API_BASE");
  return fromEnv.empty() ? hosts_.makerServiceBase : fromEnv;
}

std::string OutsideAddresses::VaultBaseUrl() const {
  std::string testBase = TestProviderBase();
  return testBase.empty() ? hosts_.makerServiceBase : testBase + "/vault";
}

std::string OutsideAddresses::MspaceEndpointUrl(const nlohmann::ordered_json* settings) const {
  std::string fromEnv = EnvironmentAddress("ZENDRI_MSPACE_URL");
  if (!fromEnv.empty()) return fromEnv;
  // A null pointer skips the stored setting and goes straight to the built-in endpoint.
  if (settings) {
    std::string stored = WithoutTrailingSlash(TextMember(*settings, "mspaceEndpoint"));
    if (!stored.empty()) return stored;
  }
  return hosts_.smsGatewayEndpoint;
}

std::string OutsideAddresses::ProviderBaseUrl(const std::string& tag) const {
  // The tag is looked up before the test base is read, so an unknown tag gives "" in tests as well
  // and not a made-up address.
  auto it = hosts_.providerBases.find(tag);
  if (it == hosts_.providerBases.end()) return {};
  std::string testBase = TestProviderBase();
  return testBase.empty() ? it->second : testBase + "/" + tag;
}

}  // namespace orvela::suite
