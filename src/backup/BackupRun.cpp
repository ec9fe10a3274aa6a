#include "backup/BackupRun.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "backup/ArchiveDocument.h"
#include "backup/BackupArchive.h"
#include "backup/BackupConfig.h"
#include "backup/BackupLocations.h"
#include "backup/BackupNotice.h"
#include "base/Codec.h"
#include "backup/CloudVault.h"
#include "backup/SafeFiles.h"
#include "base/Text.h"
#include "suite/ZendriManager.h"

namespace orvela::backup {

namespace {
namespace fs = std::filesystem;
using nlohmann::ordered_json;

std::string Now() { return NowLocal("%Y-%m-%d %H:%M:%S"); }

struct Effective {
  std::string passphrase;
  std::string localFolder;
  std::string networkFolder;
  std::string cloudEmail;
  bool upload = false;
  int64_t keep = 30;
};

Effective WorkOut(TZendriManager& manager, const RunBackupRequest& request) {
  std::lock_guard<std::mutex> hold(manager.Lock());
  ordered_json config = LoadBackupConfig(manager);
  auto pick = [](const std::string& given, const ordered_json& stored) {
    return Trim(IsBlank(given) ? stored.get<std::string>() : given);
  };
  Effective out;
  out.passphrase = pick(request.passphrase, config["passphrase"]);
  out.localFolder = pick(request.localFolder, config["localFolder"]);
  if (out.localFolder.empty()) out.localFolder = manager.AppDir() + "backups";
  out.networkFolder = pick(request.networkFolder, config["networkFolder"]);
  out.cloudEmail = AsciiLower(pick(request.cloudEmail, config["cloudEmail"]));
  out.upload = request.uploadToCloud || config["remoteCloudEnabled"].get<bool>();
  out.keep = config["keepCount"].get<int64_t>();
  return out;
}

void RecordFailure(TZendriManager& manager, const std::string& message) {
  std::lock_guard<std::mutex> hold(manager.Lock());
  ordered_json config = LoadBackupConfig(manager);
  config["lastBackupAt"] = Now();
  config["lastBackupStatus"] = "error";
  config["lastBackupMessage"] = message;
  (void)SaveBackupConfig(manager, config);
}

bool IsArchiveOf(const std::string& prefix, const std::string& name) {
  std::string lower = AsciiLower(name);
  return lower.size() >= prefix.size() + 7 && lower.compare(0, prefix.size(), prefix) == 0 &&
         lower.compare(lower.size() - 7, 7, ".zndbkp") == 0;
}
}  // namespace

std::string BackupFileName(const std::string& slug) { return slug + "_" + NowLocal("%Y%m%d_%H%M%S") + ".zndbkp"; }

void PruneBackups(const std::string& slug, const std::string& folder, int64_t keep) {
  std::string trimmed = Trim(folder);
  std::error_code ec;
  if (keep < 2 || trimmed.empty() || !fs::is_directory(trimmed, ec)) return;
  std::vector<fs::path> archives;
  std::string prefix = AsciiLower(slug) + "_";
  for (fs::directory_iterator it(trimmed, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_directory(typeError) && IsArchiveOf(prefix, it->path().filename().string()))
      archives.push_back(it->path());
  }
  // The time stamp in the name makes name order oldest first.
  std::sort(archives.begin(), archives.end(), [](const fs::path& a, const fs::path& b) {
    return AsciiLower(a.filename().string()) < AsciiLower(b.filename().string());
  });
  for (size_t i = 0; archives.size() - i > static_cast<size_t>(keep); ++i) {
    std::error_code removeError;
    fs::remove(archives[i], removeError);  // one that cannot be deleted still counts as gone
  }
}

BackupReply RunBackup(TZendriManager& manager, const RunBackupRequest& request) {
  Effective use = WorkOut(manager, request);
  if (use.passphrase.size() < 4) return ErrorReply(422, "Enter a backup password of at least 4 characters.");

  ArchiveDocument built = BuildArchiveDocument(manager);
  std::string archive =
      EncryptArchive(built.document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), use.passphrase);
  std::string fileName = BackupFileName(manager.Slug());

  std::string localPath = WithSeparator(use.localFolder) + fileName;
  WriteResult local = WriteFileSafely(localPath, archive);
  if (!local.ok) {
    RecordFailure(manager, "Local folder write failed: " + local.error);
    BackupNotice(manager, manager.AppName() + " Backup Failed",
                 "Could not save backup to " + use.localFolder + ": " + local.error, "error");
    return ErrorReply(500, "Could not save backup to " + use.localFolder + " (" + local.error + ").");
  }
  PruneBackups(manager.Slug(), use.localFolder, use.keep);

  bool networkSaved = false;
  std::string networkPath;
  std::string networkError;
  if (!use.networkFolder.empty()) {
    std::string path = WithSeparator(use.networkFolder) + fileName;
    WriteResult shared = WriteFileSafely(path, archive);
    if (shared.ok) {
      networkSaved = true;
      networkPath = path;
      PruneBackups(manager.Slug(), use.networkFolder, use.keep);
    } else {
      networkError = shared.error;
    }
  }

  bool cloudSaved = false;
  std::string cloudError;
  if (use.upload) {
    UploadResult uploaded = CloudUpload(manager, fileName, use.cloudEmail, use.passphrase, archive);
    cloudSaved = uploaded.ok;
    cloudError = uploaded.error;
  }

  std::string status = "ok";
  std::string message;
  if (use.networkFolder.empty() || networkSaved) {
    if (networkSaved && cloudSaved)
      message = "Backup saved safely to Device, Your Drive & Remote Cloud (";
    else if (cloudSaved)
      message = "Backup saved safely to Device & Remote Cloud (";
    else if (networkSaved)
      message = "Backup saved safely to Device & Your Drive folder (";
    else
      message = "Backup saved safely on this device (";
    message += fileName + ").";
  } else {
    status = "warning";
    message = "Saved on this device (" + fileName + "), but your Drive / shared folder was unreachable: " + networkError;
  }
  if (use.upload && !cloudSaved && !cloudError.empty()) {
    status = "warning";
    message += " Remote Cloud note: " + cloudError;
  }

  {
    std::lock_guard<std::mutex> hold(manager.Lock());
    ordered_json config = LoadBackupConfig(manager);
    // Values typed for a manual run are remembered for the next one.
    if (!IsBlank(request.passphrase)) config["passphrase"] = Trim(request.passphrase);
    if (!IsBlank(request.localFolder)) config["localFolder"] = Trim(request.localFolder);
    if (!IsBlank(request.networkFolder)) config["networkFolder"] = Trim(request.networkFolder);
    if (!IsBlank(request.cloudEmail)) config["cloudEmail"] = AsciiLower(Trim(request.cloudEmail));
    std::string now = Now();
    if (cloudSaved) config["lastCloudBackupAt"] = now;
    config["lastBackupAt"] = now;
    config["lastBackupStatus"] = status;
    config["lastBackupMessage"] = message;
    config["lastBackupFile"] = localPath;
    if (config["enabled"].get<bool>())
      config["nextBackupEpoch"] =
          static_cast<int64_t>(std::time(nullptr)) + IntervalSeconds(config["interval"].get<std::string>());
    (void)SaveBackupConfig(manager, config);
  }
  BackupNotice(manager, manager.AppName() + (request.scheduled ? " Scheduled Backup Saved" : " Backup Saved"), message,
               "backup");

  BackupReply reply;
  auto& body = reply.body;
  body["ok"] = true;
  body["fileName"] = fileName;
  body["localPath"] = localPath;
  body["networkPath"] = networkPath;
  body["networkSaved"] = networkSaved;
  body["cloudSaved"] = cloudSaved;
  body["cloudError"] = cloudError;
  body["packedFiles"] = built.packedFiles;
  body["sizeBytes"] = archive.size();
  body["status"] = status;
  body["message"] = message;
  if (request.includeData) body["dataBase64"] = Base64Encode(archive);
  return reply;
}

void ScheduledBackupTick(TZendriManager& manager, int64_t now) {
  bool due = false;
  {
    std::lock_guard<std::mutex> hold(manager.Lock());
    ordered_json config = LoadBackupConfig(manager);
    if (config["enabled"].get<bool>() && StoredPassphrase(config).size() >= 4) {
      int64_t next = config["nextBackupEpoch"].get<int64_t>();
      if (next < 1 || next <= now) {
        // Moved before the run, so a failing run is not repeated before the next interval.
        config["nextBackupEpoch"] = now + IntervalSeconds(config["interval"].get<std::string>());
        due = SaveBackupConfig(manager, config);
      }
    }
  }
  if (due) {
    RunBackupRequest request;
    request.scheduled = true;
    (void)RunBackup(manager, request);
  }
}

void ScheduledBackupTick(TZendriManager& manager) { ScheduledBackupTick(manager, static_cast<int64_t>(std::time(nullptr))); }

}  // namespace orvela::backup
