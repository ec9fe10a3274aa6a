/*
 * Maps each provider to its base address and a short tag. The tag matters only under the test
 * variable, where it becomes the path that keeps providers apart.
 */
#include "messaging/ServiceHosts.h"

#include "base/Text.h"
#include "platform/Platform.h"

namespace orvela::messaging {

namespace {
struct HostRow {
  const char* tag;
  const char* base;
};

HostRow RowFor(Provider provider) {
  // There is no default label, so a compiler that checks enum switches can point out a provider
  // added without a row.
  switch (provider) {
    case Provider::AfricasTalking: return {"africastalking", "https://api.africastalking.com"};
    case Provider::AfricasTalkingSandbox: return {"africastalking-sandbox", "https://api.sandbox.africastalking.com"};
    case Provider::Twilio: return {"twilio", "https://api.twilio.com"};
    case Provider::Vonage: return {"vonage", "https://rest.nexmo.com"};
    case Provider::ClickSend: return {"clicksend", "https://rest.clicksend.com"};
    case Provider::Resend: return {"resend", "https://api.resend.com"};
    case Provider::SendGrid: return {"sendgrid", "https://api.sendgrid.com"};
    case Provider::Brevo: return {"brevo", "https://api.brevo.com"};
    case Provider::Mailgun: return {"mailgun", "https://api.mailgun.net"};
    case Provider::Postmark: return {"postmark", "https://api.postmarkapp.com"};
    case Provider::MetaCloud: return {"meta", "https://graph.facebook.com"};
  }
  return {"", ""};
}
}  // namespace

std::string ProviderBase(Provider provider) {
  HostRow row = RowFor(provider);
  // Read on every call, so a change to the variable applies from the next call. A blank value
  // counts as unset.
  std::string testBase = Trim(platform::GetEnvNoCase("ORVELA_TEST_PROVIDER_BASE").value_or(""));
  if (testBase.empty()) return row.base;
  // Drops one trailing slash so the join does not double it: "base/" with Twilio gives
  // "base/twilio".
  if (testBase.back() == '/') testBase.pop_back();
  return testBase + "/" + row.tag;
}

}  // namespace orvela::messaging
