/*
 * Sends backup archives to the cloud vault and relays the backup screen's status, restore and
 * delete requests as JSON posts. A screen request is first resolved to an account, from its own
 * fields or the stored settings, and then to an identity body, with a proof where the password
 * allows it. A failed connection becomes a local refusal, while the vault's own answer to a status
 * or delete request goes back to the caller unchanged in its body. A restore goes one step further
 * and hands the downloaded archive to RestoreBackup.
 */
#include "backup/CloudVault.h"

#include "backup/BackupConfig.h"
#include "backup/BackupRestore.h"
#include "base/Codec.h"
#include "base/Json.h"
#include "base/Text.h"
#include "base/Version.h"
#include "platform/Platform.h"
#include "suite/HttpRunner.h"
#include "suite/OutsideServices.h"

namespace orvela::backup {

// Part of the hashed text, so changing a single character here changes every proof.
const char* const kVaultProofLabel = "ZENDRI-VAULT-PROOF|";

namespace {
using nlohmann::json;
using nlohmann::ordered_json;

std::string VaultBase(const SuiteContext& context) { return context.Addresses().VaultBaseUrl(); }

struct Account {
  std::string email;
  std::string passphrase;
};
// The request's account, each part falling back to the stored settings when empty.
Account AccountOf(const SuiteContext& context, SettingsFiles& files, const json& request) {
  Account account{AsciiLower(Trim(TextMember(request, "cloudEmail"))), Trim(TextMember(request, "passphrase"))};
  // The settings are read only when a part is missing. The parts fall back separately, so an
  // e-mail from the request can be paired with the stored password.
  if (account.email.empty() || account.passphrase.empty()) {
    ordered_json config = files.WithFiles([&](const HeldFiles& held) { return LoadBackupConfig(context, held); });
    if (account.email.empty()) account.email = AsciiLower(Trim(config["cloudEmail"].get<std::string>()));
    if (account.passphrase.empty()) account.passphrase = StoredPassphrase(config);
  }
  return account;
}

ordered_json Identity(const SuiteContext& context, const Account& account, bool withProof) {
  ordered_json body;
  body["email"] = account.email;
  body["machine_id"] = context.MachineId();
  // Without a proof the key is left out altogether, so the vault is not sent a proof made from an
  // empty or very short password.
  if (withProof) body["vault_proof"] = VaultProof(context, account.email, account.passphrase);
  return body;
}

suite::HttpResult PostJson(const std::string& url, const ordered_json& body) {
  return suite::HttpRequest("POST", url, DumpJson(body), "application/json", "application/json");
}

BackupReply PassedBack(const suite::HttpResult& result) {
  BackupReply reply;
  reply.passedBack.emplace();
  // A number below 100 is no HTTP status, so the caller gets 502 in its place; a vault answer of
  // 404 stays 404.
  reply.passedBack->status = result.status >= 100 ? result.status : 502;
  reply.passedBack->body = result.body;
  return reply;
}

std::string DeviceName() {
  // A variable that is unset or blank falls through to the next source, and the fixed name at the
  // end ensures that the result is never empty.
  for (const char* name : {"COMPUTERNAME", "HOSTNAME"}) {
    auto value = platform::GetEnvNoCase(name);
    if (value && !Trim(*value).empty()) return Trim(*value);
  }
  std::string host = Trim(platform::HostName());
  return host.empty() ? "Linux PC" : host;
}

// Why an upload the vault answered did not go through, in the vault's words when it gave some.
Result UploadRefusal(const suite::HttpResult& result) {
  // With exceptions turned off, a body that is not JSON gives a discarded value, and the refusal
  // below then names the status code.
  json parsed = json::parse(result.body, nullptr, false);
  bool isObject = !parsed.is_discarded() && parsed.is_object();
  // A 2xx status alone is not enough: a 200 whose body lacks a true "ok" still counts as a
  // refusal.
  if (result.status >= 200 && result.status <= 299 && isObject && BoolMember(parsed, "ok", false))
    return Result::Ok();
  std::string error = isObject ? Trim(TextMember(parsed, "error")) : std::string();
  if (error.empty()) error = "Remote Cloud upload did not complete (code " + std::to_string(result.status) + ").";
  return Result::Refused(502, error);
}
}  // namespace

std::string VaultProof(const SuiteContext& context, const std::string& cloudEmail, const std::string& passphrase) {
  // Normalised here as well, so the proof does not depend on how the caller wrote the e-mail. The
  // password is trimmed below for the same reason: " abcd " and "abcd" give one proof.
  std::string identity = AsciiLower(Trim(cloudEmail));
  if (identity.empty()) identity = context.MachineId();
  return Sha256Hex(std::string(kVaultProofLabel) + context.Slug() + "|" + identity + "|" + Trim(passphrase));
}

Result CloudUpload(const SuiteContext& context, const std::string& fileName, const std::string& cloudEmail,
                   const std::string& passphrase, const std::string& archive) {
  Account account{AsciiLower(Trim(cloudEmail)), passphrase};
  ordered_json body = Identity(context, account, true);
  body["filename"] = fileName;
  body["device_name"] = DeviceName();
  body["app_version"] = kProgramVersion;
  // The archive travels inside the JSON body, so Base64 makes it a third larger: 3 MB become 4 MB
  // of text.
  body["backup_base64"] = Base64Encode(archive);
  suite::HttpResult result = PostJson(suite::VaultUploadUrl(VaultBase(context), context.Slug()), body);
  if (!result.ok)
    return Result::Refused(
        503, "Could not connect to Remote Cloud right now. Your backup is still saved safely on this device.");
  return UploadRefusal(result);
}

BackupReply CloudStatus(const SuiteContext& context, SettingsFiles& files, const json& request) {
  Account account = AccountOf(context, files, request);
  suite::HttpResult result = PostJson(suite::VaultStatusUrl(VaultBase(context), context.Slug()),
                                      Identity(context, account, account.passphrase.size() >= 4));
  if (!result.ok)
    return BackupReply::Refused(503, "Could not connect to Remote Cloud right now. Check your internet connection.");
  return PassedBack(result);
}

BackupReply CloudRestore(const SuiteContext& context, SettingsFiles& files, const json& request) {
  std::string backupId = Trim(TextMember(request, "backupId"));
  // Checked before the account is resolved, so a request without an ID reads no settings and sends
  // nothing.
  if (backupId.empty()) return BackupReply::Refused(422, "Select a Remote Cloud backup to restore.");
  Account account = AccountOf(context, files, request);
  if (account.passphrase.size() < 4)
    return BackupReply::Refused(
        422, "Enter your Backup Password (at least 4 characters) to unlock and restore this cloud backup.");
  ordered_json body = Identity(context, account, true);
  // The answer is read below as a JSON object with the archive in "backup_base64".
  body["as_json"] = true;
  suite::HttpResult result =
      PostJson(suite::VaultDownloadUrl(VaultBase(context), context.Slug(), UrlEncode(backupId)), body);
  if (!result.ok)
    return BackupReply::Refused(503, "Could not download backup from Remote Cloud. Check your internet connection.");
  // A refusal by the vault keeps its own status and words; only a 2xx answer is parsed as a
  // backup.
  if (result.status < 200 || result.status > 299) return PassedBack(result);
  json parsed = json::parse(result.body, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object())
    return BackupReply::Refused(502, "Could not read Remote Cloud backup.");
  std::string data = Trim(TextMember(parsed, "backup_base64"));
  if (data.empty()) return BackupReply::Refused(404, "Remote Cloud backup copy was empty.");
  // Passes on the password the proof was made from, which may have come from the settings and not
  // the request. The archive stays Base64 text here.
  return RestoreBackup(context, files, json{{"dataBase64", data}, {"passphrase", account.passphrase}});
}

BackupReply CloudDelete(const SuiteContext& context, SettingsFiles& files, const json& request) {
  std::string backupId = Trim(TextMember(request, "backupId"));
  if (backupId.empty()) return BackupReply::Refused(422, "Missing backup ID.");
  Account account = AccountOf(context, files, request);
  // The ID is encoded because it becomes part of the URL: a "/" in it arrives as "%2F" and cannot
  // split the path.
  suite::HttpResult result = PostJson(suite::VaultDeleteUrl(VaultBase(context), context.Slug(), UrlEncode(backupId)),
                                      Identity(context, account, account.passphrase.size() >= 4));
  if (!result.ok) return BackupReply::Refused(503, "Could not connect to Remote Cloud right now.");
  return PassedBack(result);
}

}  // namespace orvela::backup
