// Where the outside services are reached, kept in one small place so the rules for each address
// (build setting, environment override, stored setting) are read together:
//  - the maker's online service (ApiBaseUrl): ZENDRI_API_BASE, else the built-in base;
//  - the bulk-SMS gateway (MspaceEndpointUrl): ZENDRI_MSPACE_URL, else the stored
//    "mspaceEndpoint", else the built-in endpoint;
//  - the maker's base as the backup vault's address (VaultBaseUrl): never overridden;
//  - the address the backup vault requests go to (CloudVaultBaseUrl): its own build setting
//    ORVELA_VAULT_BASE_URL, with a seam for tests.
// Built-in addresses are build settings. Tests hand the context OutsideHosts pointing at fake
// servers on 127.0.0.1.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace orvela::suite {

struct OutsideHosts {
  std::string makerServiceBase;    // no trailing slash; also the backup vault's address
  std::string smsGatewayEndpoint;  // full send URL, path ending in "/smsapi/v2/sendtext"
  std::string makerContactEmail;   // named in error-report replies

  // The values this program was built with.
  static OutsideHosts BuiltIn();
};

class OutsideAddresses {
 public:
  explicit OutsideAddresses(OutsideHosts hosts);

  const OutsideHosts& Hosts() const { return hosts_; }

  // The maker's online service: ZENDRI_API_BASE (trimmed, one trailing slash removed) when set,
  // otherwise the built-in address.
  std::string ApiBaseUrl() const;
  // The backup vault's address: always the built-in maker address (no environment override).
  std::string VaultBaseUrl() const { return hosts_.makerServiceBase; }
  // The SMS gateway's send URL: ZENDRI_MSPACE_URL, else the settings' "mspaceEndpoint" (when
  // settings is given), else the built-in endpoint; the first two trimmed with one trailing slash removed.
  std::string MspaceEndpointUrl(const nlohmann::ordered_json* settings) const;
  // Where the backup vault's requests go (no trailing slash): the test address when one is set,
  // otherwise the build setting ORVELA_VAULT_BASE_URL.
  std::string CloudVaultBaseUrl() const;

 private:
  OutsideHosts hosts_;
};

// Tests point the backup vault's requests at a fake server; "" restores the built-in address.
void SetCloudVaultBaseUrlForTests(const std::string& url);

}  // namespace orvela::suite
