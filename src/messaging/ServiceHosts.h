// Build settings of the messaging layer: the outside services' base addresses and the maker's
// name printed on the printer test page. Tests point every provider at a fake server on 127.0.0.1
// through the test-only variable ORVELA_TEST_PROVIDER_BASE (see ProviderBase); the SMS gateway
// is the suite context's (OutsideAddresses::MspaceEndpointUrl, with its override ZENDRI_MSPACE_URL).
#pragma once
#include <string>

namespace orvela::messaging {

inline constexpr const char* kMakerName = "Zendri Technologies";
inline constexpr const char* kMakerWebAddress = "https://www.zendri.co.ke";

enum class Provider {
  AfricasTalking,
  AfricasTalkingSandbox,
  Twilio,
  Vonage,
  ClickSend,
  Resend,
  SendGrid,
  Brevo,
  Mailgun,
  Postmark,
  MetaCloud,
};

// The provider's API base address (no trailing slash). When the test-only environment variable
// ORVELA_TEST_PROVIDER_BASE is set, every provider lives under it at "/<provider tag>" instead,
// so one fake server can stand in for all of them and still tell them apart.
std::string ProviderBase(Provider provider);

}  // namespace orvela::messaging
