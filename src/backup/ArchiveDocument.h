// The inner archive document: which files of the data folder a backup carries (databases through
// a consistent snapshot, settings files as they are; never the backup settings with their password
// nor the notification log) and how an opened archive is checked and put back.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "base/Reply.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"

namespace orvela::backup {

extern const char* const kArchiveMagic;         // "ZENDRI_BACKUP_ARCHIVE_V1"

struct PackedFiles {
  nlohmann::json files = nlohmann::json::array();
  int count = 0;
};
PackedFiles PackDataFolder(const std::string& dataFolder);

// The whole document for this installation, packed now.
struct ArchiveDocument {
  nlohmann::ordered_json document;
  int packedFiles = 0;
};
ArchiveDocument BuildArchiveDocument(const SuiteContext& context);
// The document as compact JSON text, the same text DumpJson gives.
std::string ArchiveText(const ArchiveDocument& built);

struct RestoreOutcome {
  Result result;  // the refusal (status and sentence) unless ok
  int restoredFiles = 0;
  std::string createdAt;
  std::string version;
};
// Verifies every element before writing anything, then restores while holding the settings files.
RestoreOutcome RestoreArchiveDocument(const SuiteContext& context, SettingsFiles& files, const std::string& plaintext);

}  // namespace orvela::backup
