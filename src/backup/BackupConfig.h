// The backup settings of an installation ("zendri_backup_config.json" in the data folder): the
// schedule, the folders, the vault account and the backup password. The password is sealed with
// the per-user secret protection before it touches the file and opened again when read; in memory
// the settings object carries it in clear, so that object never goes into a reply or a log.
#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "backup/BackupReply.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"

namespace orvela::backup {

// "hourly" 3600, "6hours" 21600, "weekly" 604800, anything else (daily) 86400.
int64_t IntervalSeconds(const std::string& interval);

// Every member present, missing ones at their defaults; "passphrase" in clear.
nlohmann::ordered_json LoadBackupConfig(const SuiteContext& context, const HeldFiles& files);
// Writes the whole file with the password sealed; false (nothing written, a line in the log) when
// it could not be sealed or written.
[[nodiscard]] bool SaveBackupConfig(const SuiteContext& context, const HeldFiles& files,
                                    const nlohmann::ordered_json& config);

// The trimmed stored password.
std::string StoredPassphrase(const nlohmann::ordered_json& config);
// The local archive folder: the stored one trimmed, or AppDir + "backups" when empty.
std::string EffectiveLocalFolder(const SuiteContext& context, const nlohmann::ordered_json& config);

// The settings endpoint: applies the members present in the request; replies with the status.
BackupReply UpdateBackupConfig(const SuiteContext& context, SettingsFiles& files, const nlohmann::json& request);

// The desktop-notification switch kept in the integration settings (default true).
bool NotificationsEnabled(const SuiteContext& context, const HeldFiles& files);
[[nodiscard]] bool SetNotificationsEnabled(const SuiteContext& context, const HeldFiles& files, bool enabled);

}  // namespace orvela::backup
