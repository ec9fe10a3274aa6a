/*
 * Makes a backup run and decides when a scheduled one is due. RunBackup merges the request with
 * the stored settings, seals the packed data into a local archive, and only once that is committed
 * copies it to the shared folder and the vault, records the outcome and shows a notice. A local
 * write that fails refuses the run, while a failed copy does not. The settings are loaded afresh
 * each time they are held, because they may change while the run works without holding them.
 */
#include "backup/BackupRun.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "backup/ArchiveDocument.h"
#include "backup/BackupArchive.h"
#include "backup/BackupConfig.h"
#include "backup/BackupLocations.h"
#include "backup/BackupNotice.h"
#include "backup/CloudVault.h"
#include "backup/SafeFiles.h"
#include "base/Codec.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Text.h"

namespace orvela::backup {

namespace {
namespace fs = std::filesystem;
using nlohmann::ordered_json;

// Local time as text, the one form used for both "last backup" times in the settings.
std::string Now() { return NowLocal("%Y-%m-%d %H:%M:%S"); }

// The values one run works with, after the request and the stored settings are merged. It is a
// copy, so the settings files need not stay held during the run.
struct Effective {
  std::string passphrase;
  std::string localFolder;
  std::string networkFolder;
  std::string cloudEmail;
  bool upload = false;
  int64_t keep = 30;
};

Effective WorkOut(const SuiteContext& context, SettingsFiles& files, const RunBackupRequest& request) {
  ordered_json config = files.WithFiles([&](const HeldFiles& held) { return LoadBackupConfig(context, held); });
  // A given text counts only when it is not blank, and either choice is trimmed: a typed "  " with
  // "/mnt/a " stored gives "/mnt/a". The conversion throws on anything but text, so the loaded
  // settings must hold text under each key picked here.
  auto pick = [](const std::string& given, const ordered_json& stored) {
    return Trim(IsBlank(given) ? stored.get<std::string>() : given);
  };
  Effective out;
  out.passphrase = pick(request.passphrase, config["passphrase"]);
  out.localFolder = pick(request.localFolder, config["localFolder"]);
  // Guarantees a local folder, so a run has a place to write even when none was typed or stored.
  if (out.localFolder.empty()) out.localFolder = context.AppDir() + "backups";
  out.networkFolder = pick(request.networkFolder, config["networkFolder"]);
  out.cloudEmail = AsciiLower(pick(request.cloudEmail, config["cloudEmail"]));
  // Either side can switch the upload on; a request without it does not switch off an upload
  // enabled in the settings.
  out.upload = request.uploadToCloud || config["remoteCloudEnabled"].get<bool>();
  out.keep = config["keepCount"].get<int64_t>();
  return out;
}

// Leaves the last file, the due time and the typed values untouched: the settings still name the
// last archive that was saved, and values from a failed run are not remembered.
void RecordFailure(const SuiteContext& context, SettingsFiles& files, const std::string& message) {
  files.WithFiles([&](const HeldFiles& held) {
    ordered_json config = LoadBackupConfig(context, held);
    config["lastBackupAt"] = Now();
    config["lastBackupStatus"] = "error";
    config["lastBackupMessage"] = message;
    (void)SaveBackupConfig(context, held, config);  // a failed save is logged
  });
}

// The archive file as it is sealed: the envelope goes straight to a temporary file beside the
// target, which replaces it on Commit.
class ArchiveFile final : public EnvelopeOut {
 public:
  explicit ArchiveFile(const std::string& path) : file_(path) {}
  bool Append(std::string_view bytes) override {
    // Counts appended bytes only. WriteAt goes to a given offset and adds nothing, so Size is the
    // length of what was appended.
    size_ += bytes.size();
    return file_.Append(bytes);
  }
  bool WriteAt(size_t offset, std::string_view bytes) override { return file_.WriteAt(offset, bytes); }
  [[nodiscard]] Result Commit() { return file_.Commit(); }
  size_t Size() const { return size_; }

 private:
  SafeFileWriter file_;
  size_t size_ = 0;
};

// The saved archive's bytes, read back from the file only when a copy elsewhere wants them;
// nullopt when it cannot be read.
class SavedArchive {
 public:
  explicit SavedArchive(std::string path) : path_(std::move(path)) {}
  // Reads the file at most once. A failed read is remembered too, so later callers get the same
  // nullopt and the error is logged a single time. The reference stays valid as long as this
  // object lives.
  const std::optional<std::string>& Bytes() {
    if (!read_) {
      bytes_ = ReadWholeFile(path_);
      read_ = true;
      if (!bytes_) log::Error("The backup just saved could not be read back: " + path_);
    }
    return bytes_;
  }
  std::string Unreadable() const { return "The backup just saved could not be read back from " + path_ + "."; }

 private:
  std::string path_;
  bool read_ = false;
  std::optional<std::string> bytes_;
};

// Where the archive went besides this device: the shared folder and the vault.
struct Copies {
  bool networkSaved = false;
  std::string networkPath;
  std::string networkError;
  bool cloudSaved = false;
  std::string cloudError;
};

// The two copies are independent: a shared folder that cannot be written does not keep the archive
// from the vault. Errors are collected in the result for Summarise and do not end the run.
Copies CopyElsewhere(const SuiteContext& context, const Effective& use, const std::string& fileName,
                     SavedArchive& archive) {
  Copies copies;
  if (!use.networkFolder.empty()) {
    std::string path = WithSeparator(use.networkFolder) + fileName;
    const std::optional<std::string>& bytes = archive.Bytes();
    Result shared = bytes ? WriteFileSafely(path, *bytes) : Result::Refused(500, archive.Unreadable());
    if (shared) {
      copies.networkSaved = true;
      copies.networkPath = path;
      // Only after the new copy is written, so a failed copy does not cost an older archive in the
      // shared folder.
      PruneBackups(context.Slug(), use.networkFolder, use.keep);
    } else {
      copies.networkError = shared.message;
    }
  }
  if (use.upload) {
    const std::optional<std::string>& bytes = archive.Bytes();
    // Uses the run's merged e-mail and password, so values typed for this run apply before
    // RecordRun stores them.
    Result uploaded = bytes ? CloudUpload(context, fileName, use.cloudEmail, use.passphrase, *bytes)
                            : Result::Refused(500, archive.Unreadable());
    copies.cloudSaved = uploaded.ok;
    copies.cloudError = uploaded.message;
  }
  return copies;
}

// The outcome shown to the user: "ok" or "warning" and the sentence saying where the archive is.
struct Summary {
  std::string status = "ok";
  std::string message;
};

// Starts from the shared folder: not wanted or saved gives an "ok" sentence, wanted but failed
// gives a warning. The vault can then add its own note to either sentence and turn "ok" into
// "warning".
Summary Summarise(const Effective& use, const Copies& copies, const std::string& fileName) {
  Summary out;
  if (use.networkFolder.empty() || copies.networkSaved) {
    if (copies.networkSaved && copies.cloudSaved)
      out.message = "Backup saved safely to Device, Your Drive & Remote Cloud (";
    else if (copies.cloudSaved)
      out.message = "Backup saved safely to Device & Remote Cloud (";
    else if (copies.networkSaved)
      out.message = "Backup saved safely to Device & Your Drive folder (";
    else
      out.message = "Backup saved safely on this device (";
    out.message += fileName + ").";
  } else {
    out.status = "warning";
    out.message = "Saved on this device (" + fileName +
                  "), but your Drive / shared folder was unreachable: " + copies.networkError;
  }
  // With the device and shared folder saved but the upload refused, the text is "Backup saved
  // safely to Device & Your Drive folder (name). Remote Cloud note: ..." and the status is
  // "warning".
  if (use.upload && !copies.cloudSaved && !copies.cloudError.empty()) {
    out.status = "warning";
    out.message += " Remote Cloud note: " + copies.cloudError;
  }
  return out;
}

// Records the run in the backup settings; values typed for a manual run are remembered for the next one.
void RecordRun(const SuiteContext& context, SettingsFiles& files, const RunBackupRequest& request,
               const Summary& summary, const std::string& localPath, bool cloudSaved) {
  files.WithFiles([&](const HeldFiles& held) {
    // Loaded again instead of taken from the start of the run, so settings changed meanwhile are
    // kept and only the members set below are replaced.
    ordered_json config = LoadBackupConfig(context, held);
    // Looks at the request, not the merged values: a blank field leaves the stored one alone, and
    // the default local folder is not written into the settings.
    if (!IsBlank(request.passphrase)) config["passphrase"] = Trim(request.passphrase);
    if (!IsBlank(request.localFolder)) config["localFolder"] = Trim(request.localFolder);
    if (!IsBlank(request.networkFolder)) config["networkFolder"] = Trim(request.networkFolder);
    if (!IsBlank(request.cloudEmail)) config["cloudEmail"] = AsciiLower(Trim(request.cloudEmail));
    std::string now = Now();
    if (cloudSaved) config["lastCloudBackupAt"] = now;
    config["lastBackupAt"] = now;
    config["lastBackupStatus"] = summary.status;
    config["lastBackupMessage"] = summary.message;
    config["lastBackupFile"] = localPath;
    // Counts the next interval from the end of this run, manual runs included: a run recorded at
    // 1000 with an interval of 3600 seconds is next due at 4600.
    if (config["enabled"].get<bool>())
      config["nextBackupEpoch"] =
          static_cast<int64_t>(std::time(nullptr)) + IntervalSeconds(config["interval"].get<std::string>());
    (void)SaveBackupConfig(context, held, config);  // a failed save is logged
  });
}

// Moves the due time on when an automatic backup is due at now; true when one should run.
bool ClaimScheduledRun(const SuiteContext& context, const HeldFiles& held, int64_t now) {
  ordered_json config = LoadBackupConfig(context, held);
  // A scheduled run has no typed password, so without a usable stored one it could only be
  // refused; it is not claimed and the due time stays as it is.
  if (!config["enabled"].get<bool>() || StoredPassphrase(config).size() < 4) return false;
  int64_t next = config["nextBackupEpoch"].get<int64_t>();
  // A value below 1 means no due time is set yet and counts as due at once. With 500 stored, a
  // tick at 499 does nothing and one at 500 claims the run.
  if (next >= 1 && next > now) return false;
  // Moved before the run, so a failing run is not repeated before the next interval.
  config["nextBackupEpoch"] = now + IntervalSeconds(config["interval"].get<std::string>());
  // When the new due time cannot be saved no run starts, since every following tick would find the
  // same backup due again.
  return SaveBackupConfig(context, held, config);
}

// The prefix must already be in lower case, as only the name is lowered here. The length test
// keeps prefix and the 7-character ending from overlapping and the subtraction from going below
// zero: with prefix "abc_" a name needs at least 11 characters.
bool IsArchiveOf(const std::string& prefix, const std::string& name) {
  std::string lower = AsciiLower(name);
  return lower.size() >= prefix.size() + 7 && lower.compare(0, prefix.size(), prefix) == 0 &&
         lower.compare(lower.size() - 7, 7, ".zndbkp") == 0;
}
}  // namespace

// Year first and fixed widths, so sorting the names of one program sorts them by time;
// PruneBackups relies on this.
std::string BackupFileName(const std::string& slug) { return slug + "_" + NowLocal("%Y%m%d_%H%M%S") + ".zndbkp"; }

void PruneBackups(const std::string& slug, const std::string& folder, int64_t keep) {
  std::string trimmed = Trim(folder);
  std::error_code ec;
  // Checked before listing: a missing or unreadable folder ends the call quietly, so pruning
  // cannot make a finished backup fail.
  if (keep < 2 || trimmed.empty() || !fs::is_directory(trimmed, ec)) return;
  std::vector<fs::path> archives;
  std::string prefix = AsciiLower(slug) + "_";
  for (fs::directory_iterator it(trimmed, ec), end; !ec && it != end; it.increment(ec)) {
    // Kept apart from ec, so an entry whose type cannot be read does not end the listing.
    std::error_code typeError;
    if (!it->is_directory(typeError) && IsArchiveOf(prefix, it->path().filename().string()))
      archives.push_back(it->path());
  }
  // The time stamp in the name makes name order oldest first.
  std::sort(archives.begin(), archives.end(), [](const fs::path& a, const fs::path& b) {
    return AsciiLower(a.filename().string()) < AsciiLower(b.filename().string());
  });
  // With 33 archives and keep at 30, the entries 0, 1 and 2 go and the loop stops at 33 - 3 = 30.
  // As keep is at least 2 here, the unsigned difference cannot drop below zero.
  for (size_t i = 0; archives.size() - i > static_cast<size_t>(keep); ++i) {
    std::error_code removeError;
    fs::remove(archives[i], removeError);  // one that cannot be deleted still counts as gone
  }
}

BackupReply RunBackup(const SuiteContext& context, SettingsFiles& files, const RunBackupRequest& request) {
  Effective use = WorkOut(context, files, request);
  // Comes before the archive file is created, so a refusal here writes nothing, not even a failure
  // record.
  if (use.passphrase.size() < 4) return BackupReply::Refused(422, "Enter a backup password of at least 4 characters.");

  ArchiveSealer sealer(use.passphrase);  // first: its keys are worked out while the files are packed
  std::string fileName = BackupFileName(context.Slug());
  std::string localPath = WithSeparator(use.localFolder) + fileName;
  ArchiveFile file(localPath);
  size_t packedFiles = 0;
  {
    // Sealed and written as the text is made: neither the text nor the archive is ever held whole.
    ArchiveDocument built = BuildArchiveDocument(context);
    packedFiles = built.files.size();
    // Begin must precede the first Add, and Finish must follow the last, before the file is
    // committed.
    sealer.Begin(file);
    WriteArchiveText(built, [&sealer](std::string_view piece) { sealer.Add(piece); });
  }
  (void)sealer.Finish();  // a refused write is kept by the file, and reported by its Commit
  // The archive appears under its final name only here, so everything below can rely on a complete
  // file at localPath.
  if (Result local = file.Commit(); !local) {
    RecordFailure(context, files, "Local folder write failed: " + local.message);
    BackupNotice(context, files, context.AppName() + " Backup Failed",
                 "Could not save backup to " + use.localFolder + ": " + local.message, "error");
    return BackupReply::Refused(500, "Could not save backup to " + use.localFolder + " (" + local.message + ").");
  }
  SavedArchive archive(localPath);
  Copies copies = CopyElsewhere(context, use, fileName, archive);
  Summary summary = Summarise(use, copies, fileName);
  RecordRun(context, files, request, summary, localPath, copies.cloudSaved);
  BackupNotice(context, files,
               context.AppName() + (request.scheduled ? " Scheduled Backup Saved" : " Backup Saved"), summary.message,
               "backup");

  BackupReply reply;
  auto& body = reply.body;
  body["ok"] = true;
  body["fileName"] = fileName;
  body["localPath"] = localPath;
  body["networkPath"] = copies.networkPath;
  body["networkSaved"] = copies.networkSaved;
  body["cloudSaved"] = copies.cloudSaved;
  body["cloudError"] = copies.cloudError;
  body["packedFiles"] = packedFiles;
  body["sizeBytes"] = file.Size();
  body["status"] = summary.status;
  body["message"] = summary.message;
  // The run is already recorded and announced, so a failed read here refuses only the download and
  // the message still says the backup was saved. The bytes are reused if a copy has read them
  // before.
  if (request.includeData) {
    const std::optional<std::string>& bytes = archive.Bytes();
    if (!bytes)
      return BackupReply::Refused(500,
                                  "The backup was saved (" + fileName + ") but could not be read back to download.");
    body["dataBase64"] = Base64Encode(*bytes);
  }
  // Last, once every copy is made from the archive just saved.
  PruneBackups(context.Slug(), use.localFolder, use.keep);
  return reply;
}

void ScheduledBackupTick(const SuiteContext& context, SettingsFiles& files, int64_t now) {
  // Claims the run while the settings are held and lets go before RunBackup, which holds them
  // again itself for short moments.
  bool due = files.WithFiles([&](const HeldFiles& held) { return ClaimScheduledRun(context, held, now); });
  if (!due) return;
  // All texts stay blank, so the run takes everything from the stored settings, and the upload
  // follows the stored switch.
  RunBackupRequest request;
  request.scheduled = true;
  BackupReply run = RunBackup(context, files, request);
  // A refusal has no body to read, so the result is tested before the status.
  if (!run.result) {
    log::Error("The scheduled backup failed: " + run.result.message);
  } else if (run.body["status"] != "ok") {
    log::Warning("The scheduled backup finished with a warning: " + run.body["message"].get<std::string>());
  }
}

// The same tick at the current time; the other form takes the time as an argument, so a caller can
// choose it.
void ScheduledBackupTick(const SuiteContext& context, SettingsFiles& files) {
  ScheduledBackupTick(context, files, static_cast<int64_t>(std::time(nullptr)));
}

}  // namespace orvela::backup
