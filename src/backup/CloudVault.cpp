#include "backup/CloudVault.h"

#include <mutex>

#include "backup/BackupConfig.h"
#include "backup/BackupRestore.h"
#include "base/Codec.h"
#include "base/Text.h"
#include "messaging/MessageText.h"
#include "platform/Platform.h"
#include "suite/HttpRunner.h"
#include "suite/ZendriManager.h"

// The maker's service that hosts the vault; a build setting (-DORVELA_VAULT_BASE_URL=...).
#ifndef ORVELA_VAULT_BASE_URL
#define ORVELA_VAULT_BASE_URL "https://services.zendri.example"
#endif

namespace orvela::backup {

const char* const kVaultProofLabel = "ZENDRI-VAULT-PROOF|";

namespace {
using nlohmann::json;
using nlohmann::ordered_json;

std::mutex& OverrideLock() {
  static std::mutex lock;
  return lock;
}
std::string& OverrideUrl() {
  static std::string url;
  return url;
}

std::string TextMember(const json& request, const char* name) {
  if (!request.is_object()) return {};
  auto it = request.find(name);
  return it != request.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string VaultUrl(TZendriManager& manager, const std::string& path) {
  return VaultBaseUrl() + "/api/suite/" + manager.Slug() + path;
}

struct Account {
  std::string email;
  std::string passphrase;
};
// The request's account, each part falling back to the stored settings when empty.
Account AccountOf(TZendriManager& manager, const json& request) {
  Account account{AsciiLower(Trim(TextMember(request, "cloudEmail"))), Trim(TextMember(request, "passphrase"))};
  if (account.email.empty() || account.passphrase.empty()) {
    std::lock_guard<std::mutex> hold(manager.Lock());
    ordered_json config = LoadBackupConfig(manager);
    if (account.email.empty()) account.email = AsciiLower(Trim(config["cloudEmail"].get<std::string>()));
    if (account.passphrase.empty()) account.passphrase = StoredPassphrase(config);
  }
  return account;
}

ordered_json Identity(TZendriManager& manager, const Account& account, bool withProof) {
  ordered_json body;
  body["email"] = account.email;
  body["machine_id"] = manager.MachineId();
  if (withProof) body["vault_proof"] = VaultProof(manager, account.email, account.passphrase);
  return body;
}

suite::HttpResult PostJson(const std::string& url, const ordered_json& body) {
  return suite::HttpRequest("POST", url, body.dump(-1, ' ', false, json::error_handler_t::replace),
                            "application/json", "application/json");
}

BackupReply PassedBack(const suite::HttpResult& result) {
  BackupReply reply;
  reply.status = result.status >= 100 ? result.status : 502;
  reply.rawBody = result.body;
  return reply;
}

std::string DeviceName() {
  for (const char* name : {"COMPUTERNAME", "HOSTNAME"}) {
    auto value = platform::GetEnvNoCase(name);
    if (value && !Trim(*value).empty()) return Trim(*value);
  }
  std::string host = Trim(platform::HostName());
  return host.empty() ? "Linux PC" : host;
}
}  // namespace

std::string VaultBaseUrl() {
  std::lock_guard<std::mutex> hold(OverrideLock());
  std::string url = OverrideUrl().empty() ? std::string(ORVELA_VAULT_BASE_URL) : OverrideUrl();
  if (!url.empty() && (url.back() == '/' || url.back() == '\\')) url.pop_back();
  return url;
}

void SetVaultBaseUrlForTests(const std::string& url) {
  std::lock_guard<std::mutex> hold(OverrideLock());
  OverrideUrl() = url;
}

std::string VaultProof(TZendriManager& manager, const std::string& cloudEmail, const std::string& passphrase) {
  std::string identity = AsciiLower(Trim(cloudEmail));
  if (identity.empty()) identity = manager.MachineId();
  return Sha256Hex(std::string(kVaultProofLabel) + manager.Slug() + "|" + identity + "|" + Trim(passphrase));
}

UploadResult CloudUpload(TZendriManager& manager, const std::string& fileName, const std::string& cloudEmail,
                         const std::string& passphrase, const std::string& archive) {
  Account account{AsciiLower(Trim(cloudEmail)), passphrase};
  ordered_json body = Identity(manager, account, true);
  body["filename"] = fileName;
  body["device_name"] = DeviceName();
  body["app_version"] = suite::kSuiteVersion;
  body["backup_base64"] = Base64Encode(archive);
  suite::HttpResult result = PostJson(VaultUrl(manager, "/cloud-backup/upload"), body);
  UploadResult out;
  if (!result.ok) {
    out.error = "Could not connect to Remote Cloud right now. Your backup is still saved safely on this device.";
    return out;
  }
  auto parsed = json::parse(result.body, nullptr, false);
  bool isObject = !parsed.is_discarded() && parsed.is_object();
  if (result.status >= 200 && result.status <= 299 && isObject && parsed.value("ok", json(false)) == json(true)) {
    out.ok = true;
    return out;
  }
  if (isObject && parsed.contains("error") && parsed["error"].is_string()) out.error = Trim(parsed["error"].get<std::string>());
  if (out.error.empty()) out.error = "Remote Cloud upload did not complete (code " + std::to_string(result.status) + ").";
  return out;
}

BackupReply CloudStatus(TZendriManager& manager, const json& request) {
  Account account = AccountOf(manager, request);
  suite::HttpResult result = PostJson(VaultUrl(manager, "/cloud-backup/status"),
                                      Identity(manager, account, account.passphrase.size() >= 4));
  if (!result.ok) return ErrorReply(503, "Could not connect to Remote Cloud right now. Check your internet connection.");
  return PassedBack(result);
}

BackupReply CloudRestore(TZendriManager& manager, const json& request) {
  std::string backupId = Trim(TextMember(request, "backupId"));
  if (backupId.empty()) return ErrorReply(422, "Select a Remote Cloud backup to restore.");
  Account account = AccountOf(manager, request);
  if (account.passphrase.size() < 4)
    return ErrorReply(422, "Enter your Backup Password (at least 4 characters) to unlock and restore this cloud backup.");
  ordered_json body = Identity(manager, account, true);
  body["as_json"] = true;
  suite::HttpResult result = PostJson(VaultUrl(manager, "/cloud-backup/download/" + UrlEncode(backupId)), body);
  if (!result.ok) return ErrorReply(503, "Could not download backup from Remote Cloud. Check your internet connection.");
  if (result.status < 200 || result.status > 299) return PassedBack(result);
  auto parsed = json::parse(result.body, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return ErrorReply(502, "Could not read Remote Cloud backup.");
  std::string data = parsed.contains("backup_base64") && parsed["backup_base64"].is_string()
                         ? Trim(parsed["backup_base64"].get<std::string>())
                         : std::string();
  if (data.empty()) return ErrorReply(404, "Remote Cloud backup copy was empty.");
  return RestoreBackup(manager, json{{"dataBase64", data}, {"passphrase", account.passphrase}});
}

BackupReply CloudDelete(TZendriManager& manager, const json& request) {
  std::string backupId = Trim(TextMember(request, "backupId"));
  if (backupId.empty()) return ErrorReply(422, "Missing backup ID.");
  Account account = AccountOf(manager, request);
  suite::HttpResult result = PostJson(VaultUrl(manager, "/cloud-backup/delete/" + UrlEncode(backupId)),
                                      Identity(manager, account, account.passphrase.size() >= 4));
  if (!result.ok) return ErrorReply(503, "Could not connect to Remote Cloud right now.");
  return PassedBack(result);
}

}  // namespace orvela::backup
