// Putting a backup back from the backup screen: an uploaded archive (Base64) or one saved in a
// folder, opened with the typed or the stored backup password, checked and restored.
#pragma once
#include <nlohmann/json.hpp>

#include "backup/BackupReply.h"

namespace orvela {
class TZendriManager;
}

namespace orvela::backup {

BackupReply RestoreBackup(TZendriManager& manager, const nlohmann::json& request);

}  // namespace orvela::backup
