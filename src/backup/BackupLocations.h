// Where backups live and how the interface sees them: the archives in the local and shared
// folders, the cloud-synchronised folders found on this computer, the desktop folder picker, the
// status reply of the backup screen and the download of a saved archive through the browser.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "backup/BackupReply.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"

namespace orvela::backup {

extern const char* const kLocalLocation;   // "On This Device"
extern const char* const kSharedLocation;  // "Your Drive / Shared Folder"

// Appends one entry per "*.zndbkp" file of the folder (any program's), newest name first.
void ListBackups(const std::string& slug, const std::string& folder, const std::string& location,
                 nlohmann::ordered_json& entries);

// Synchronised folders of the usual services under the home folder (and the OneDrive variables).
nlohmann::ordered_json DetectSyncFolders(const std::string& slug, const std::string& home);

// The folder dialog's command line for the given initial folder (empty: the dialog's default).
std::vector<std::string> FolderPickerArguments(const std::string& initialPath);

BackupReply BackupStatus(const SuiteContext& context, SettingsFiles& files);
BackupReply PickBackupFolder(const nlohmann::json& request);
BackupReply DownloadBackup(const SuiteContext& context, SettingsFiles& files, const std::string& file,
                           const std::string& source);

// The folder with a separator added when it has none at its end.
std::string WithSeparator(const std::string& folder);

}  // namespace orvela::backup
