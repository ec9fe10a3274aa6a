/*
 * Finds backup folders, lists the archives in them, and decides which folders and files a request
 * may name. The status reply takes its settings in one hold of the files and scans the folders
 * after the hold has ended. CheckChosenBackupFolder guards what may enter the settings,
 * IsSavedBackupPath accepts archive paths lying directly in a known folder, and DownloadBackup
 * joins a bare file name to a configured folder. File system queries report through error codes,
 * so a folder that has gone away gives a shorter list or a refusal instead of an exception.
 */
#include "backup/BackupLocations.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include "backup/BackupConfig.h"
#include "backup/SafeFiles.h"
#include "base/Codec.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Text.h"
#include "platform/Desktop.h"
#include "platform/Drives.h"
#include "platform/Platform.h"

namespace orvela::backup {

const char* const kLocalLocation = "On This Device";
const char* const kSharedLocation = "Your Drive / Shared Folder";

namespace {
namespace fs = std::filesystem;
using nlohmann::ordered_json;

const char kPickerTitle[] = "Choose Backup Folder (Google Drive, OneDrive, Dropbox, USB or PC Folder)";
constexpr int kPickerTimeoutMs = 120000;

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

// The file clock has its own epoch, so the stamp is converted to the system clock before it
// becomes a time_t. The text is in local time, and empty when the time cannot be read.
std::string ModifiedAt(const fs::path& path) {
  std::error_code ec;
  auto stamp = fs::last_write_time(path, ec);
  if (ec) return {};
  std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(stamp));
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return {};
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// The folder as an absolute, normalised path without a trailing separator.
std::string Expanded(const std::string& folder) {
  std::error_code ec;
  // Works on the text alone, so the folder need not exist and links are not followed:
  // "/mnt/usb/../bk/" becomes "/mnt/bk". The root test keeps the separator of a bare root such as
  // "/".
  std::string out = fs::absolute(fs::path(folder), ec).lexically_normal().string();
  while (out.size() > 1 && EndsInSeparator(out) && fs::path(out) != fs::path(out).root_path()) out.pop_back();
  return out;
}

struct Folders {
  std::string local;
  std::string shared;
};
// Both folders come from the same read of the settings.
Folders ConfiguredFolders(const SuiteContext& context, SettingsFiles& files) {
  ordered_json config = files.WithFiles([&](const HeldFiles& held) { return LoadBackupConfig(context, held); });
  return {EffectiveLocalFolder(context, config), Trim(TextMember(config, "networkFolder"))};
}
}  // namespace

std::string WithSeparator(const std::string& folder) {
  if (EndsInSeparator(folder)) return folder;
  return folder + platform::PathSeparator();
}

// Appends to entries, so several folders can be gathered into one list; a folder that does not
// exist adds nothing.
void ListBackups(const std::string& slug, const std::string& folder, const std::string& location,
                 ordered_json& entries) {
  std::string trimmed = Trim(folder);
  if (!IsFolder(trimmed)) return;
  std::vector<std::string> names;
  std::error_code ec;
  // increment(ec) is used because ++ would throw. An error part way ends the scan and keeps the
  // names found so far.
  for (fs::directory_iterator it(trimmed, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_directory(typeError)) continue;
    std::string name = it->path().filename().string();
    std::string lower = AsciiLower(name);
    // The extension has 7 characters and something must precede it: "a.zndbkp" is listed,
    // ".zndbkp" alone is not.
    if (lower.size() > 7 && lower.compare(lower.size() - 7, 7, ".zndbkp") == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return AsciiLower(a) < AsciiLower(b);
  });
  std::string prefix = slug + "_";
  // Walked backwards, so names come in descending order: "x_2024-02.zndbkp" before
  // "x_2024-01.zndbkp".
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    fs::path full = fs::path(trimmed) / *it;
    std::error_code sizeError;
    auto size = fs::file_size(full, sizeError);
    ordered_json entry;
    entry["fileName"] = *it;
    entry["fullPath"] = WithSeparator(trimmed) + *it;
    entry["location"] = location;
    // Only the file name is lowered, so the slug has to be lower case already. With slug "pos",
    // "POS_1.zndbkp" matches and "pos2_1.zndbkp" does not.
    entry["matchesApp"] = AsciiLower(*it).compare(0, prefix.size(), prefix) == 0;
    entry["modifiedAt"] = ModifiedAt(full);
    // A file whose size cannot be read, perhaps deleted since the scan, stays in the list with
    // size 0.
    entry["sizeBytes"] = sizeError ? 0 : static_cast<int64_t>(size);
    entries.push_back(std::move(entry));
  }
}

// The order of the candidates matters: when two lead to the same folder, the first one gives the
// entry its name. Without a home folder only the environment variables are tried.
ordered_json DetectSyncFolders(const std::string& slug, const std::string& home) {
  std::vector<std::pair<std::string, std::string>> candidates;
  std::string base = Trim(home);
  auto underHome = [&](const char* name, const char* sub) {
    if (!base.empty()) candidates.emplace_back(name, WithSeparator(base) + sub);
  };
  underHome("Google Drive", "Google Drive");
  underHome("Google Drive", "GoogleDrive");
  underHome("Google Drive", "My Drive");
  if (auto v = platform::GetEnvNoCase("OneDrive")) candidates.emplace_back("OneDrive", *v);
  if (auto v = platform::GetEnvNoCase("OneDriveCommercial")) candidates.emplace_back("OneDrive (Work)", *v);
  underHome("OneDrive", "OneDrive");
  underHome("Dropbox", "Dropbox");
  underHome("iCloud Drive", "iCloudDrive");
  underHome("Nextcloud", "Nextcloud");
  underHome("ownCloud", "ownCloud");
  underHome("pCloud Drive", "pCloudDrive");
  underHome("MEGA", "MEGA");

  ordered_json found = ordered_json::array();
  std::vector<std::string> seen;
  for (auto& [name, rawRoot] : candidates) {
    std::string root = Trim(rawRoot);
    // Makes "/data/OneDrive/" and "/data/OneDrive" the same key below; the length test keeps a
    // lone "/" intact.
    if (root.size() > 1 && root.back() == platform::PathSeparator()) root.pop_back();
    if (!IsFolder(root)) continue;
    std::string key = AsciiLower(root);
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    // Only the root is known to exist. The path is a suggested subfolder that is neither checked
    // nor created here.
    found.push_back({{"name", name}, {"path", WithSeparator(root) + "Zendri Backups" + platform::PathSeparator() + slug},
                     {"root", root}});
  }
  return found;
}

std::string PickerStartFolder(const std::string& initialPath) {
  std::string initial = Trim(initialPath);
  return IsFolder(initial) ? initial : std::string();
}

BackupReply BackupStatus(const SuiteContext& context, SettingsFiles& files) {
  ordered_json config;
  bool notifications = true;
  files.WithFiles([&](const HeldFiles& held) {
    config = LoadBackupConfig(context, held);
    notifications = NotificationsEnabled(context, held);
  });
  std::string local = EffectiveLocalFolder(context, config);
  std::string shared = Trim(config["networkFolder"].get<std::string>());
  std::string passphrase = StoredPassphrase(config);
  bool enabled = config["enabled"].get<bool>();
  int64_t next = config["nextBackupEpoch"].get<int64_t>();
  std::string nextAt;
  // A next time of 0 means nothing is scheduled, and the reply then carries an empty text.
  if (enabled && next > 0) {
    std::time_t seconds = static_cast<std::time_t>(next);
    std::tm tm{};
    char text[32] = "";
    if (localtime_r(&seconds, &tm)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    nextAt = text;
  }

  BackupReply reply;
  auto& body = reply.body;
  body["ok"] = true;
  // Filled member by member, because config holds the password in clear and must not be copied
  // into a reply. A new setting shows up only once it is added here.
  ordered_json view;
  view["enabled"] = enabled;
  view["interval"] = config["interval"];
  view["localFolder"] = local;
  view["networkFolder"] = shared;
  view["remoteCloudEnabled"] = config["remoteCloudEnabled"];
  view["cloudEmail"] = Trim(config["cloudEmail"].get<std::string>());
  view["lastCloudBackupAt"] = config["lastCloudBackupAt"];
  // The same minimum of 4 that SaveRequest asks for: "abc" is not counted as configured, yet still
  // shows the mask. The mask has a fixed length, so it does not tell how long the password is.
  view["passphraseConfigured"] = passphrase.size() >= 4;
  view["passphraseMask"] = passphrase.empty() ? "" : "********";
  view["keepCount"] = config["keepCount"];
  view["lastBackupAt"] = config["lastBackupAt"];
  view["lastBackupStatus"] = config["lastBackupStatus"];
  view["lastBackupMessage"] = config["lastBackupMessage"];
  view["lastBackupFile"] = config["lastBackupFile"];
  view["nextBackupAt"] = nextAt;
  view["notificationsEnabled"] = notifications;
  body["config"] = std::move(view);
  ordered_json backups = ordered_json::array();
  ListBackups(context.Slug(), local, kLocalLocation, backups);
  // Compared in expanded form, so "/bk" and "/bk/." are seen as one folder and its archives are
  // not listed twice.
  if (!shared.empty() && Expanded(shared) != Expanded(local)) ListBackups(context.Slug(), shared, kSharedLocation, backups);
  body["backups"] = std::move(backups);
  body["detectedDrives"] = DetectSyncFolders(context.Slug(), platform::HomeFolder());
  return reply;
}

BackupReply PickBackupFolder(const nlohmann::json& request) {
  std::optional<std::string> chosen =
      platform::PickFolder(kPickerTitle, PickerStartFolder(TextMember(request, "initialPath")), kPickerTimeoutMs);
  // No choice and a blank path are treated alike, and both are reported as cancelled.
  std::string path = chosen ? Trim(*chosen) : std::string();
  BackupReply reply;
  if (!path.empty()) {
    reply.body["ok"] = true;
    reply.body["path"] = path;
  } else {
    reply.body["ok"] = false;
    reply.body["cancelled"] = true;
  }
  return reply;
}

Result CheckChosenBackupFolder(const SuiteContext& context, const std::string& folder) {
  std::string chosen = Trim(folder);
  // Blank is allowed: it stands for the default local folder or for no shared folder.
  if (chosen.empty()) return Result::Ok();
  std::error_code ec;
  // Resolves links and ".." in the part that exists and normalises the rest, so a folder not yet
  // created can be checked and a link is judged by where it leads.
  fs::path canonical = fs::weakly_canonical(fs::path(chosen), ec);
  // The text as given must be absolute; a relative one would depend on the current directory.
  if (!ec && fs::path(chosen).is_absolute()) {
    if (platform::IsOnAttachedDrive(canonical)) return Result::Ok();
    for (const std::string& root : {context.AppDir(), platform::HomeFolder()}) {
      if (Trim(root).empty()) continue;
      fs::path base = fs::weakly_canonical(fs::path(Expanded(root)), ec);
      // A base that is a file system root would contain every folder on it, so it is passed over.
      if (ec || base == base.root_path()) continue;
      // Compares whole path components: base "/home/ann" admits "/home/ann/bk" and itself, but not
      // "/home/anna", which a plain text prefix would let through.
      auto [mismatch, rest] = std::mismatch(base.begin(), base.end(), canonical.begin(), canonical.end());
      if (mismatch == base.end()) return Result::Ok();
    }
  }
  return Result::Refused(422, "Choose a backup folder inside your home folder, the program's folder or a drive "
                              "(the Browse button finds one).");
}

bool IsSavedBackupPath(const SuiteContext& context, SettingsFiles& files, const std::string& path) {
  std::string lower = AsciiLower(Trim(path));
  if (lower.size() < 8 || lower.compare(lower.size() - 7, 7, ".zndbkp") != 0) return false;
  std::error_code ec;
  // Both this path and the folders below are resolved the same way, so different spellings or
  // links to one folder still compare equal. The file itself need not exist.
  fs::path file = fs::weakly_canonical(fs::path(Trim(path)), ec);
  if (ec) return false;
  Folders folders = ConfiguredFolders(context, files);
  // The default folder stays in the list, so archives left there still count after the local
  // folder has been changed.
  std::vector<std::string> known = {folders.local, folders.shared, context.AppDir() + "backups"};
  for (const auto& drive : DetectSyncFolders(context.Slug(), platform::HomeFolder())) known.push_back(drive["path"]);
  for (const std::string& folder : known) {
    if (Trim(folder).empty()) continue;
    fs::path canonical = fs::weakly_canonical(fs::path(Expanded(folder)), ec);
    // Only the direct parent counts; an archive in a subfolder of a known folder is not accepted.
    if (!ec && file.parent_path() == canonical) return true;
  }
  return false;
}

BackupReply DownloadBackup(const SuiteContext& context, SettingsFiles& files, const std::string& file,
                           const std::string& source) {
  std::string raw = Trim(file);
  // Cuts at either kind of slash on every platform, so "C:\bk\a.zndbkp" gives "a.zndbkp" and the
  // client's folder is never used.
  size_t cut = raw.find_last_of("/\\");
  std::string name = cut == std::string::npos ? raw : raw.substr(cut + 1);
  std::string lower = AsciiLower(name);
  // The length is tested before the comparison, since size() - 7 would wrap round for a shorter
  // name. Two dots in a row are refused anywhere in the text, even in "a..b.zndbkp".
  if (name.empty() || raw.find("..") != std::string::npos || lower.size() < 7 ||
      lower.compare(lower.size() - 7, 7, ".zndbkp") != 0)
    return BackupReply::Refused(422, "Invalid backup filename.");
  Folders folders = ConfiguredFolders(context, files);
  std::string path;
  // A source containing "network" reads the shared folder alone. Any other source tries the local
  // folder first and turns to the shared one when the file is not there.
  if (AsciiLower(source).find("network") != std::string::npos && !folders.shared.empty()) {
    path = WithSeparator(folders.shared) + name;
  } else {
    path = WithSeparator(folders.local) + name;
    std::error_code ec;
    if (!fs::exists(path, ec) && !folders.shared.empty()) path = WithSeparator(folders.shared) + name;
  }
  auto bytes = ReadWholeFile(path);
  if (!bytes) return BackupReply::Refused(404, "Backup archive file not found on disk.");
  BackupReply reply;
  reply.body["ok"] = true;
  reply.body["fileName"] = name;
  // The size of the archive itself; the Base64 text is a third longer, 400 characters for 300
  // bytes, and both are in memory at once.
  reply.body["sizeBytes"] = bytes->size();
  reply.body["dataBase64"] = Base64Encode(*bytes);
  return reply;
}

}  // namespace orvela::backup
