#include "suite/OutsideAddresses.h"

#include <mutex>

#include "base/Json.h"
#include "base/Text.h"
#include "platform/Platform.h"
#include "suite/OutsideHosts.h"

// The maker's service that hosts the vault; a build setting (-DORVELA_VAULT_BASE_URL=...).
#ifndef ORVELA_VAULT_BASE_URL
#define ORVELA_VAULT_BASE_URL "https://services.zendri.example"
#endif

namespace orvela::suite {

namespace {

// The test address of the vault, shared by every context of the process.
struct VaultOverride {
  std::mutex mutex;
  std::string url;
};

VaultOverride& TestVault() {
  static VaultOverride vault;
  return vault;
}

}  // namespace

OutsideHosts OutsideHosts::BuiltIn() {
  return {WithoutTrailingSlash(ORVELA_BUILTIN_MAKER_SERVICE_BASE), ORVELA_BUILTIN_SMS_GATEWAY_ENDPOINT,
          ORVELA_BUILTIN_MAKER_CONTACT_EMAIL};
}

OutsideAddresses::OutsideAddresses(OutsideHosts hosts) : hosts_(std::move(hosts)) {}

std::string OutsideAddresses::ApiBaseUrl() const {
  std::string fromEnv = WithoutTrailingSlash(platform::GetEnvNoCase("ZENDRI_API_BASE").value_or(""));
  return fromEnv.empty() ? hosts_.makerServiceBase : fromEnv;
}

std::string OutsideAddresses::MspaceEndpointUrl(const nlohmann::ordered_json* settings) const {
  std::string fromEnv = WithoutTrailingSlash(platform::GetEnvNoCase("ZENDRI_MSPACE_URL").value_or(""));
  if (!fromEnv.empty()) return fromEnv;
  if (settings) {
    std::string stored = WithoutTrailingSlash(TextMember(*settings, "mspaceEndpoint"));
    if (!stored.empty()) return stored;
  }
  return hosts_.smsGatewayEndpoint;
}

std::string OutsideAddresses::CloudVaultBaseUrl() const {
  VaultOverride& vault = TestVault();
  std::lock_guard<std::mutex> hold(vault.mutex);
  std::string url = vault.url.empty() ? std::string(ORVELA_VAULT_BASE_URL) : vault.url;
  if (!url.empty() && (url.back() == '/' || url.back() == '\\')) url.pop_back();
  return url;
}

void SetCloudVaultBaseUrlForTests(const std::string& url) {
  VaultOverride& vault = TestVault();
  std::lock_guard<std::mutex> hold(vault.mutex);
  vault.url = url;
}

}  // namespace orvela::suite
