// One backup run (pack the data folder, encrypt, save on this device, copy to the shared folder,
// upload to the vault, keep only the newest archives, record the outcome), and the automatic
// schedule's tick. The settings files are held only to read and record settings, never while
// packing, writing archives or talking to the vault.
#pragma once
#include <cstdint>
#include <string>

#include "backup/BackupReply.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"

namespace orvela::backup {

struct RunBackupRequest {
  std::string passphrase;  // each text: blank means "use the stored value"
  std::string localFolder;
  std::string networkFolder;
  std::string cloudEmail;
  bool scheduled = false;
  bool includeData = false;  // reply carries the archive in Base64
  bool uploadToCloud = false;
};

BackupReply RunBackup(const SuiteContext& context, SettingsFiles& files, const RunBackupRequest& request);

// Deletes this program's oldest archives in the folder until keep remain (other programs'
// archives are never touched). Nothing happens for keep below 2.
void PruneBackups(const std::string& slug, const std::string& folder, int64_t keep);

// Runs an automatic backup when one is due at the given Unix time; the due time moves on first.
// A run that fails (or ends with a warning) leaves a line in the log.
void ScheduledBackupTick(const SuiteContext& context, SettingsFiles& files, int64_t now);
void ScheduledBackupTick(const SuiteContext& context, SettingsFiles& files);

// slug + "_" + local time "yyyymmdd_hhnnss" + ".zndbkp".
std::string BackupFileName(const std::string& slug);

}  // namespace orvela::backup
