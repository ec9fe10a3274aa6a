/*
 * Restores a backup in four steps: settle the password, get the archive bytes, open them, then
 * hand the plaintext to RestoreArchiveDocument. Each step can refuse, and the first refusal ends
 * the request, so nothing is handed on for restoring until the archive has opened with the
 * password.
 */
#include "backup/BackupRestore.h"

#include "backup/ArchiveDocument.h"
#include "backup/BackupArchive.h"
#include "backup/BackupConfig.h"
#include "backup/BackupLocations.h"
#include "backup/SafeFiles.h"
#include "base/Codec.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Text.h"

namespace orvela::backup {

namespace {

// The typed password, or the stored one when fewer than 4 characters were typed.
std::string PassphraseFor(const SuiteContext& context, SettingsFiles& files, const nlohmann::json& request) {
  std::string passphrase = Trim(TextMember(request, "passphrase"));
  // Counted in bytes after trimming, so " ab " counts as 2 and the stored password is used in its
  // place.
  if (passphrase.size() >= 4) return passphrase;
  return files.WithFiles([&](const HeldFiles& held) { return StoredPassphrase(LoadBackupConfig(context, held)); });
}

// The bytes mean something only when result is ok; each refusal leaves them empty.
struct ArchiveBytes {
  Result result;
  std::string bytes;
};

// The archive uploaded in Base64, or the one saved at the given path in a backup folder.
ArchiveBytes ArchiveFrom(const SuiteContext& context, SettingsFiles& files, const nlohmann::json& request) {
  // An upload wins over a path: filePath is not looked at when dataBase64 holds text, even if that
  // text then fails to decode.
  std::string data = Trim(TextMember(request, "dataBase64"));
  if (!data.empty()) {
    auto decoded = Base64Decode(data);
    if (!decoded) return {Result::Refused(422, "Uploaded backup file could not be decoded."), {}};
    return {Result::Ok(), std::move(*decoded)};
  }
  std::string filePath = Trim(TextMember(request, "filePath"));
  if (filePath.empty())
    return {Result::Refused(422, "Select a saved backup from the list or choose a backup file to restore."), {}};
  // Must come before the read, and tests the same trimmed path that is read, so a path outside the
  // backup folders is refused whether or not a file exists there.
  if (!IsSavedBackupPath(context, files, filePath))
    return {Result::Refused(403, "Only a backup saved in one of the program's backup folders can be restored from a "
                                 "path. Choose it from the list, or upload the file."),
            {}};
  auto bytes = ReadWholeFile(filePath);
  if (!bytes) return {Result::Refused(404, "Selected backup archive file could not be read from folder."), {}};
  return {Result::Ok(), std::move(*bytes)};
}

}  // namespace

BackupReply RestoreBackup(const SuiteContext& context, SettingsFiles& files, const nlohmann::json& request) {
  std::string passphrase = PassphraseFor(context, files, request);
  // Reached with a short password only when the stored one is short or blank too; the archive is
  // not fetched in that case.
  if (passphrase.size() < 4)
    return BackupReply::Refused(422, "Enter your backup password to unlock and restore this backup.");
  ArchiveBytes archive = ArchiveFrom(context, files, request);
  if (!archive.result) return BackupReply::Refused(archive.result);

  OpenedArchive opened = OpenArchive(archive.bytes, passphrase);
  if (!opened.result) return BackupReply::Refused(opened.result);
  RestoreOutcome restored = RestoreArchiveDocument(context, files, opened.plaintext);
  if (!restored.result) return BackupReply::Refused(restored.result);

  BackupReply reply;
  reply.body["ok"] = true;
  reply.body["restoredFiles"] = restored.restoredFiles;
  reply.body["backupCreatedAt"] = restored.createdAt;
  reply.body["backupVersion"] = restored.version;
  // A backup without a creation time reads "Backup (saved) restored safely!".
  reply.body["message"] =
      "Backup (" + (restored.createdAt.empty() ? std::string("saved") : restored.createdAt) + ") restored safely!";
  return reply;
}

}  // namespace orvela::backup
