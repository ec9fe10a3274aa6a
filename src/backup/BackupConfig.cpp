/*
 * Reads, changes and writes the backup settings. Loading lays the stored members over a full set
 * of defaults, so callers can index a member and take its type without testing first. A settings
 * request is checked, applied and saved within one hold of the files, and the status reply is
 * built after that hold has ended. The password is in clear in the object passed between these
 * functions and is sealed only on the copy that goes to the file.
 */
#include "backup/BackupConfig.h"

#include <ctime>

#include "backup/BackupLocations.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Text.h"
#include "suite/SecretProtection.h"

namespace orvela::backup {

namespace {
using nlohmann::json;
using nlohmann::ordered_json;

// These types are also the reference for LoadBackupConfig, which ignores a stored member whose
// type differs. Changing a type here makes existing files fall back to the default for that
// member.
ordered_json Defaults(const SuiteContext& context) {
  return ordered_json{{"enabled", false},
                      {"interval", "daily"},
                      {"localFolder", context.AppDir() + "backups"},
                      {"networkFolder", ""},
                      {"remoteCloudEnabled", false},
                      {"cloudEmail", ""},
                      {"lastCloudBackupAt", ""},
                      {"passphrase", ""},
                      {"keepCount", 30},
                      {"lastBackupAt", ""},
                      {"lastBackupStatus", "never"},
                      {"lastBackupMessage", ""},
                      {"lastBackupFile", ""},
                      {"nextBackupEpoch", 0}};
}

std::string NormalInterval(const std::string& text) {
  std::string interval = AsciiLower(Trim(text));
  for (const char* known : {"hourly", "6hours", "daily", "weekly"})
    if (interval == known) return interval;
  return "daily";
}

// keepCount from a request: a number kept between 3 and 365, anything else 30. Compared as a
// double first, so a huge or fractional number cannot overflow the cast.
int64_t KeepCountOf(const json& value) {
  // 10.9 gives 10, 2.9 gives 3, 1e300 gives 365 and the string "10" gives 30.
  double keep = value.is_number() ? value.get<double>() : 30;
  return keep < 3 ? 3 : (keep > 365 ? 365 : static_cast<int64_t>(keep));
}

// Applies the members present in the request; a member of another type counts as its default.
void ApplyRequest(const SuiteContext& context, const json& request, ordered_json& config) {
  // Must be asked before request[...] is used: indexing a const json object with a missing key is
  // undefined.
  auto has = [&](const char* name) { return request.is_object() && request.contains(name); };
  auto text = [&](const char* name) { return Trim(TextMember(request, name)); };
  if (has("enabled")) config["enabled"] = BoolMember(request, "enabled", false);
  if (has("interval")) config["interval"] = NormalInterval(text("interval"));
  if (has("localFolder")) {
    std::string folder = text("localFolder");
    // A blank local folder returns to the default, while a blank network folder is stored as it is
    // and means there is no shared location.
    config["localFolder"] = folder.empty() ? context.AppDir() + "backups" : folder;
  }
  if (has("networkFolder")) config["networkFolder"] = text("networkFolder");
  if (has("remoteCloudEnabled")) config["remoteCloudEnabled"] = BoolMember(request, "remoteCloudEnabled", false);
  if (has("cloudEmail")) config["cloudEmail"] = AsciiLower(text("cloudEmail"));
  // A blank password keeps the stored one, so a client that was only shown the mask can save its
  // other settings without sending the password again.
  if (has("passphrase") && !text("passphrase").empty()) config["passphrase"] = text("passphrase");
  if (has("keepCount")) config["keepCount"] = KeepCountOf(request["keepCount"]);
}

// The settings change under the files' hold; ok, or the refusal to send.
Result SaveRequest(const SuiteContext& context, const HeldFiles& files, const json& request) {
  // Checked before anything is loaded or changed, so a refused folder leaves the file untouched.
  for (const char* member : {"localFolder", "networkFolder"})
    if (Result chosen = CheckChosenBackupFolder(context, TextMember(request, member)); !chosen) return chosen;
  ordered_json config = LoadBackupConfig(context, files);
  ApplyRequest(context, request, config);
  // Tested on the merged settings: a request may turn backups on together with a new password, or
  // rely on one stored earlier.
  bool enabled = config["enabled"].get<bool>();
  if (enabled && StoredPassphrase(config).size() < 4)
    return Result::Refused(422, "Set a backup password (at least 4 characters) before turning on automatic backups.");
  // Each save with backups on restarts the wait from now, whichever member changed: daily at epoch
  // 1000000 gives 1086400. Zero means nothing is scheduled.
  config["nextBackupEpoch"] =
      enabled ? static_cast<int64_t>(std::time(nullptr)) + IntervalSeconds(config["interval"].get<std::string>()) : 0;
  if (!SaveBackupConfig(context, files, config)) return Result::Refused(500, "Could not save the backup settings.");
  // The switch is in another file, written only once the backup settings are saved. Its failure
  // does not turn the reply into an error.
  if (request.contains("notificationsEnabled"))
    (void)SetNotificationsEnabled(context, files, BoolMember(request, "notificationsEnabled", true));
  return Result::Ok();
}
}  // namespace

// Normalises again because loading checks only the type of a stored interval: " Hourly" still
// gives 3600. A new interval has to be added both here and in NormalInterval.
int64_t IntervalSeconds(const std::string& interval) {
  std::string key = AsciiLower(Trim(interval));
  if (key == "hourly") return 3600;
  if (key == "6hours") return 21600;
  if (key == "weekly") return 604800;
  return 86400;
}

ordered_json LoadBackupConfig(const SuiteContext& context, const HeldFiles& files) {
  ordered_json config = Defaults(context);
  ordered_json stored = files.Load(context.BackupConfigFile(), ordered_json::object());
  if (!stored.is_object()) return config;
  for (auto it = stored.begin(); it != stored.end(); ++it) {
    // Any two number types count as equal, because the parser reads 30 as unsigned while the
    // default 30 is signed. Without that, a stored keepCount would be dropped.
    auto known = config.find(it.key());
    // A member of the wrong type reads as its default, as a missing one does.
    if (known != config.end() && known->type() != it.value().type() &&
        !(known->is_number() && it.value().is_number()))
      continue;
    // Members unknown to the defaults are copied too, so they survive a load followed by a save.
    config[it.key()] = it.value();
  }
  // Sealed with this user's key; a plain value (an older file) reads as the password itself.
  config["passphrase"] = suite::UnprotectSecret(config["passphrase"].get<std::string>());
  return config;
}

bool SaveBackupConfig(const SuiteContext& context, const HeldFiles& files, const ordered_json& config) {
  // Sealing works on a copy, so the caller's object keeps the clear password.
  ordered_json stored = config;
  auto sealed = suite::ProtectSecret(TextMember(config, "passphrase"));
  if (!sealed) {  // never write the password in clear
    log::Error("The backup settings were not saved: the backup password could not be sealed.");
    return false;
  }
  stored["passphrase"] = *sealed;
  return files.Save(context.BackupConfigFile(), stored);
}

std::string StoredPassphrase(const ordered_json& config) { return Trim(TextMember(config, "passphrase")); }

std::string EffectiveLocalFolder(const SuiteContext& context, const ordered_json& config) {
  std::string folder = Trim(TextMember(config, "localFolder"));
  return folder.empty() ? context.AppDir() + "backups" : folder;
}

bool NotificationsEnabled(const SuiteContext& context, const HeldFiles& files) {
  return BoolMember(files.Load(context.IntegrationsFile(), ordered_json::object()), "notificationsEnabled", true);
}

bool SetNotificationsEnabled(const SuiteContext& context, const HeldFiles& files, bool enabled) {
  // Other members, sealed secrets included, are written back exactly as they were read.
  ordered_json settings = files.Load(context.IntegrationsFile(), ordered_json::object());
  // Content that is not an object is replaced by one holding just this switch.
  if (!settings.is_object()) settings = ordered_json::object();
  settings["notificationsEnabled"] = enabled;
  return files.Save(context.IntegrationsFile(), settings);
}

BackupReply UpdateBackupConfig(const SuiteContext& context, SettingsFiles& files, const json& request) {
  Result saved = files.WithFiles([&](const HeldFiles& held) { return SaveRequest(context, held, request); });
  if (!saved) return BackupReply::Refused(saved);
  return BackupStatus(context, files);
}

}  // namespace orvela::backup
