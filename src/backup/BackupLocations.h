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

// The folder the dialog opens in: the given one, trimmed, when it is an existing folder; otherwise
// empty (the dialog's own default).
std::string PickerStartFolder(const std::string& initialPath);

BackupReply BackupStatus(const SuiteContext& context, SettingsFiles& files);
BackupReply PickBackupFolder(const nlohmann::json& request);
BackupReply DownloadBackup(const SuiteContext& context, SettingsFiles& files, const std::string& file,
                           const std::string& source);

// A backup folder typed or picked for the local or shared copy: blank, or a folder (once ".."
// steps are resolved) inside the program's folder, the user's home folder or where drives and
// network shares are mounted (/media, /mnt, /run/media, /srv, /net). Anything else (system
// folders) is refused, so a request cannot make the program write there.
[[nodiscard]] Result CheckChosenBackupFolder(const SuiteContext& context, const std::string& folder);

// True when the path names a backup archive ("*.zndbkp") lying directly in one of the folders
// the program keeps backups in: its own, the configured local and shared folders, or a
// synchronised folder found on this computer. Restore reads nothing else, so a request cannot use
// it to probe or read other files.
bool IsSavedBackupPath(const SuiteContext& context, SettingsFiles& files, const std::string& path);

// The folder with a separator added when it has none at its end.
std::string WithSeparator(const std::string& folder);

}  // namespace orvela::backup
