#include "backup/BackupConfig.h"

#include <ctime>
#include <mutex>

#include "backup/BackupLocations.h"
#include "base/Text.h"
#include "suite/JsonStore.h"
#include "suite/SecretProtection.h"
#include "suite/ZendriManager.h"

namespace orvela::backup {

namespace {
using nlohmann::json;
using nlohmann::ordered_json;

ordered_json Defaults(TZendriManager& manager) {
  return ordered_json{{"enabled", false},
                      {"interval", "daily"},
                      {"localFolder", manager.AppDir() + "backups"},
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

// A request member of the expected type, or the route's default when it has another type.
bool FlagOf(const json& value) { return value.is_boolean() && value.get<bool>(); }
std::string TextOf(const json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

std::string NormalInterval(const std::string& text) {
  std::string interval = AsciiLower(Trim(text));
  for (const char* known : {"hourly", "6hours", "daily", "weekly"})
    if (interval == known) return interval;
  return "daily";
}
}  // namespace

int64_t IntervalSeconds(const std::string& interval) {
  std::string key = AsciiLower(Trim(interval));
  if (key == "hourly") return 3600;
  if (key == "6hours") return 21600;
  if (key == "weekly") return 604800;
  return 86400;
}

ordered_json LoadBackupConfig(TZendriManager& manager) {
  ordered_json config = Defaults(manager);
  ordered_json stored = suite::LoadJsonFile(manager.BackupConfigFile(), ordered_json::object());
  if (!stored.is_object()) return config;
  for (auto it = stored.begin(); it != stored.end(); ++it) {
    auto known = config.find(it.key());
    // A member of the wrong type reads as its default, as a missing one does.
    if (known != config.end() && known->type() != it.value().type() &&
        !(known->is_number() && it.value().is_number()))
      continue;
    config[it.key()] = it.value();
  }
  // Sealed with this user's key; a plain value (an older file) reads as the password itself.
  config["passphrase"] = suite::UnprotectSecret(config["passphrase"].get<std::string>());
  return config;
}

bool SaveBackupConfig(TZendriManager& manager, const ordered_json& config) {
  ordered_json stored = config;
  std::string plain = config.value("passphrase", std::string());
  auto sealed = suite::ProtectSecret(plain);
  if (!sealed) return false;  // never write the password in clear
  stored["passphrase"] = *sealed;
  return suite::SaveJsonFile(manager.BackupConfigFile(), stored);
}

std::string StoredPassphrase(const ordered_json& config) { return Trim(config.value("passphrase", std::string())); }

std::string EffectiveLocalFolder(TZendriManager& manager, const ordered_json& config) {
  std::string folder = Trim(config.value("localFolder", std::string()));
  return folder.empty() ? manager.AppDir() + "backups" : folder;
}

bool NotificationsEnabled(TZendriManager& manager) {
  ordered_json settings = suite::LoadJsonFile(manager.IntegrationsFile(), ordered_json::object());
  if (!settings.is_object()) return true;
  auto it = settings.find("notificationsEnabled");
  return it == settings.end() || !it->is_boolean() || it->get<bool>();
}

bool SetNotificationsEnabled(TZendriManager& manager, bool enabled) {
  // Other members, sealed secrets included, are written back exactly as they were read.
  ordered_json settings = suite::LoadJsonFile(manager.IntegrationsFile(), ordered_json::object());
  if (!settings.is_object()) settings = ordered_json::object();
  settings["notificationsEnabled"] = enabled;
  return suite::SaveJsonFile(manager.IntegrationsFile(), settings);
}

BackupReply UpdateBackupConfig(TZendriManager& manager, const json& request) {
  {
    std::lock_guard<std::mutex> hold(manager.Lock());
    ordered_json config = LoadBackupConfig(manager);
    auto has = [&](const char* name) { return request.is_object() && request.contains(name); };
    if (has("enabled")) config["enabled"] = FlagOf(request["enabled"]);
    if (has("interval")) config["interval"] = NormalInterval(TextOf(request["interval"]));
    if (has("localFolder")) {
      std::string folder = Trim(TextOf(request["localFolder"]));
      config["localFolder"] = folder.empty() ? manager.AppDir() + "backups" : folder;
    }
    if (has("networkFolder")) config["networkFolder"] = Trim(TextOf(request["networkFolder"]));
    if (has("remoteCloudEnabled")) config["remoteCloudEnabled"] = FlagOf(request["remoteCloudEnabled"]);
    if (has("cloudEmail")) config["cloudEmail"] = AsciiLower(Trim(TextOf(request["cloudEmail"])));
    if (has("passphrase")) {
      std::string passphrase = Trim(TextOf(request["passphrase"]));
      if (!passphrase.empty()) config["passphrase"] = passphrase;
    }
    if (has("keepCount")) {
      const json& value = request["keepCount"];
      // Compared as a double first, so a huge or fractional number cannot overflow the cast.
      double keep = value.is_number() ? value.get<double>() : 30;
      config["keepCount"] = keep < 3 ? 3 : (keep > 365 ? 365 : static_cast<int64_t>(keep));
    }
    bool enabled = config["enabled"].get<bool>();
    if (enabled && StoredPassphrase(config).size() < 4)
      return ErrorReply(422, "Set a backup password (at least 4 characters) before turning on automatic backups.");
    config["nextBackupEpoch"] =
        enabled ? static_cast<int64_t>(std::time(nullptr)) + IntervalSeconds(config["interval"].get<std::string>()) : 0;
    if (!SaveBackupConfig(manager, config)) return ErrorReply(500, "Could not save the backup settings.");
    if (has("notificationsEnabled"))
      (void)SetNotificationsEnabled(manager, !request["notificationsEnabled"].is_boolean() ||
                                                 request["notificationsEnabled"].get<bool>());
  }
  return BackupStatus(manager);
}

}  // namespace orvela::backup
