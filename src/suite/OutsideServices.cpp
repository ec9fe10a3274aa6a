#include "suite/OutsideServices.h"

#include "base/Text.h"
#include "base/Version.h"
#include "suite/HttpRunner.h"

namespace orvela::suite {

std::string UpdateManifestUrl(const std::string& base, const std::string& slug) {
  return base + "/api/suite/" + slug + "/update-manifest?os=" + kOsTag + "&current=" + kProgramVersion;
}
nlohmann::ordered_json InstallationFields(const SuiteContext& context) {
  nlohmann::ordered_json fields;
  fields["app_slug"] = context.Slug();
  fields["app_name"] = context.AppName();
  fields["app_version"] = context.Version();
  fields["os"] = kOsTag;
  fields["machine_id"] = context.MachineId();
  return fields;
}

std::string SupportTicketUrl(const std::string& base) { return base + "/api/suite/support-ticket"; }
std::string ErrorReportUrl(const std::string& base) { return base + "/api/suite/error-report"; }
std::string CloudSyncPushUrl(const std::string& base, const std::string& slug) {
  return base + "/api/suite/" + slug + "/cloud-sync/push";
}
std::string VaultUploadUrl(const std::string& base, const std::string& slug) {
  return base + "/api/suite/" + slug + "/cloud-backup/upload";
}
std::string VaultStatusUrl(const std::string& base, const std::string& slug) {
  return base + "/api/suite/" + slug + "/cloud-backup/status";
}
std::string VaultDownloadUrl(const std::string& base, const std::string& slug, const std::string& encodedId) {
  return base + "/api/suite/" + slug + "/cloud-backup/download/" + encodedId;
}
std::string VaultDeleteUrl(const std::string& base, const std::string& slug, const std::string& encodedId) {
  return base + "/api/suite/" + slug + "/cloud-backup/delete/" + encodedId;
}

std::string PickFolderDialog(const std::string& title, const std::string& initialFolder) {
  std::vector<std::string> args = {"--file-selection", "--directory", "--title=" + title};
  if (!initialFolder.empty()) {
    std::string start = initialFolder;
    if (start.back() != '/') start += '/';  // zenity opens a folder only when the name ends in "/"
    args.push_back("--filename=" + start);
  }
  ProcessResult r = RunProcess("zenity", args, kFolderDialogTimeoutMs);
  if (!r.ok) return {};
  // Toolkit warnings share the output; the choice is the last line.
  size_t lineStart = r.output.rfind('\n');
  return Trim(lineStart == std::string::npos ? r.output : r.output.substr(lineStart + 1));
}

bool ShowDesktopNotification(const std::string& title, const std::string& body) {
  return RunProcess("notify-send", {"-t", std::to_string(kNotificationTimeoutMs), "--", title, body},
                    kNotificationTimeoutMs)
      .ok;
}

}  // namespace orvela::suite
