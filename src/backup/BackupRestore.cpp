#include "backup/BackupRestore.h"

#include <mutex>

#include "backup/ArchiveDocument.h"
#include "backup/BackupArchive.h"
#include "backup/BackupConfig.h"
#include "base/Codec.h"
#include "backup/SafeFiles.h"
#include "base/Text.h"
#include "suite/ZendriManager.h"

namespace orvela::backup {

namespace {
std::string TextMember(const nlohmann::json& request, const char* name) {
  if (!request.is_object()) return {};
  auto it = request.find(name);
  return it != request.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

BackupReply RestoreBackup(TZendriManager& manager, const nlohmann::json& request) {
  std::string passphrase = Trim(TextMember(request, "passphrase"));
  if (passphrase.size() < 4) {
    std::lock_guard<std::mutex> hold(manager.Lock());
    passphrase = StoredPassphrase(LoadBackupConfig(manager));
  }
  if (passphrase.size() < 4) return ErrorReply(422, "Enter your backup password to unlock and restore this backup.");

  std::string archive;
  std::string data = Trim(TextMember(request, "dataBase64"));
  if (!data.empty()) {
    auto decoded = Base64Decode(data);
    if (!decoded) return ErrorReply(422, "Uploaded backup file could not be decoded.");
    archive = std::move(*decoded);
  } else {
    std::string filePath = Trim(TextMember(request, "filePath"));
    if (filePath.empty()) return ErrorReply(422, "Select a saved backup from the list or choose a backup file to restore.");
    auto bytes = ReadFileBytes(filePath);
    if (!bytes) return ErrorReply(404, "Selected backup archive file could not be read from folder.");
    archive = std::move(*bytes);
  }

  OpenedArchive opened = OpenArchive(archive, passphrase);
  if (!opened.ok) return ErrorReply(403, opened.error);
  RestoreOutcome restored = RestoreArchiveDocument(manager, opened.plaintext);
  if (!restored.ok) return ErrorReply(restored.status, restored.error);

  BackupReply reply;
  reply.body["ok"] = true;
  reply.body["restoredFiles"] = restored.restoredFiles;
  reply.body["backupCreatedAt"] = restored.createdAt;
  reply.body["backupVersion"] = restored.version;
  reply.body["message"] =
      "Backup (" + (restored.createdAt.empty() ? std::string("saved") : restored.createdAt) + ") restored safely!";
  return reply;
}

}  // namespace orvela::backup
