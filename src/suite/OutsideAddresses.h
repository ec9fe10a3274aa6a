// Where every outside service is reached, read in this one place:
//  - the maker's online service (ApiBaseUrl): ZENDRI_API_BASE, else the built-in base;
//  - the backup vault (VaultBaseUrl): the maker's built-in base; ZENDRI_API_BASE never reaches it;
//  - the bulk-SMS gateway (MspaceEndpointUrl): ZENDRI_MSPACE_URL, else the stored
//    "mspaceEndpoint", else the built-in endpoint;
//  - the messaging and payment providers (ProviderBaseUrl): their built-in bases.
// Built-in addresses are build settings (OutsideHosts::BuiltIn). For tests, the variable
// ORVELA_TEST_PROVIDER_BASE moves the vault and every provider under one local address
// ("<base>/vault", "<base>/<provider tag>"), so one fake server can play them all and still tell
// them apart; the test servers start with every address on a closed local port (OutsideHosts::AllAt).
#pragma once
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace orvela::suite {

// Provider tags, as they appear in ProviderBaseUrl and under the test address.
inline constexpr const char* kPaystack = "paystack";
inline constexpr const char* kPayPal = "paypal";
inline constexpr const char* kPayPalSandbox = "paypal-sandbox";  // the card provider's test accounts

struct OutsideHosts {
  std::string makerServiceBase;    // no trailing slash; also the backup vault's address
  std::string smsGatewayEndpoint;  // full send URL, path ending in "/smsapi/v2/sendtext"
  std::string makerContactEmail;   // named in error-report replies
  std::map<std::string, std::string> providerBases;  // tag -> base address, no trailing slash
  std::string paymentPlaceholderEmail;  // sent to a payment provider when the payer gave no address

  // The values this program was built with.
  static OutsideHosts BuiltIn();
  // Every service under base ("<base>/<tag>" for providers), for tests that point them all at one
  // local address; the contact e-mail stays the built-in one.
  static OutsideHosts AllAt(const std::string& base);
};

// True for an https address, or an http one whose host is 127.0.0.1, localhost or [::1]: where an
// update may come from or a password may go (plain http to this machine serves the tests).
bool IsHttpsOrLoopback(const std::string& url);

class OutsideAddresses {
 public:
  explicit OutsideAddresses(OutsideHosts hosts);

  const OutsideHosts& Hosts() const { return hosts_; }

  // The maker's online service: ZENDRI_API_BASE (trimmed, one trailing slash removed) when set,
  // otherwise the built-in address.
  std::string ApiBaseUrl() const;
  // The backup vault: the built-in maker address, or "<test base>/vault".
  std::string VaultBaseUrl() const;
  // The SMS gateway's send URL: ZENDRI_MSPACE_URL, else the settings' "mspaceEndpoint" (when
  // settings is given), else the built-in endpoint; the first two trimmed with one trailing slash removed.
  std::string MspaceEndpointUrl(const nlohmann::ordered_json* settings) const;
  // A messaging or payment provider's base address by tag, or "<test base>/<tag>"; "" for a tag
  // this program does not know.
  std::string ProviderBaseUrl(const std::string& tag) const;

 private:
  OutsideHosts hosts_;
};

}  // namespace orvela::suite
