// The inner archive document: which files of the data folder a backup carries (databases through
// a consistent snapshot, settings files as they are; never the backup settings with their password
// nor the notification log) and how an opened archive is checked and put back.
#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "base/Reply.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"

namespace orvela::backup {

extern const char* const kArchiveMagic;         // "ZENDRI_BACKUP_ARCHIVE_V1"

// A file of the data folder as an archive carries it; its SHA-256 and Base64 text are worked out
// as the archive text is written.
struct PackedFile {
  std::string name;
  std::string kind;  // "sqlite" or "json"
  std::string bytes;
};
std::vector<PackedFile> PackDataFolder(const std::string& dataFolder);

// The whole document for this installation, packed now: its members, and the files that go
// into its "files" member.
struct ArchiveDocument {
  nlohmann::ordered_json document;
  std::vector<PackedFile> files;
};
ArchiveDocument BuildArchiveDocument(const SuiteContext& context);
// The document as compact JSON text, the text DumpJson gives for the document with a last member
// "files": [{"dataBase64", "kind", "name", "sha256", "size"}, ...], one element per file.
std::string ArchiveText(const ArchiveDocument& built);
// The same text handed to sink in pieces, in order, so that it need never be held whole.
using TextSink = std::function<void(std::string_view)>;
void WriteArchiveText(const ArchiveDocument& built, const TextSink& sink);

struct RestoreOutcome {
  Result result;  // the refusal (status and sentence) unless ok
  int restoredFiles = 0;
  std::string createdAt;
  std::string version;
};
// Verifies every element before writing anything, then restores while holding the settings files.
RestoreOutcome RestoreArchiveDocument(const SuiteContext& context, SettingsFiles& files, const std::string& plaintext);

}  // namespace orvela::backup
