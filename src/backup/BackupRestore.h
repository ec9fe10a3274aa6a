// Putting a backup back from the backup screen: an uploaded archive (Base64) or one saved in a
// folder, opened with the typed or the stored backup password, checked and restored.
#pragma once
#include <nlohmann/json.hpp>

#include "backup/BackupReply.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"

namespace orvela::backup {

BackupReply RestoreBackup(const SuiteContext& context, SettingsFiles& files, const nlohmann::json& request);

}  // namespace orvela::backup
