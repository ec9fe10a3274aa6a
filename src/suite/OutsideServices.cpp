/*
 * Builds the maker service's request URLs and the fields that identify this installation. The URLs
 * are plain concatenation, so base must have no trailing slash, or the result would contain "//".
 */
#include "suite/OutsideServices.h"

#include "base/Text.h"
#include "base/Version.h"
#include "suite/HttpRunner.h"

namespace orvela::suite {

std::string UpdateManifestUrl(const std::string& base, const std::string& slug) {
  return base + "/api/suite/" + slug + "/update-manifest?os=" + kOsTag + "&current=" + kProgramVersion;
}
// Insertion order is kept, so fields a caller adds, as the error report does, follow these five.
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
// encodedId is inserted as it stands; the caller must percent-encode it first, or a "/" or "?" in
// it would change the path.
std::string VaultDownloadUrl(const std::string& base, const std::string& slug, const std::string& encodedId) {
  return base + "/api/suite/" + slug + "/cloud-backup/download/" + encodedId;
}
std::string VaultDeleteUrl(const std::string& base, const std::string& slug, const std::string& encodedId) {
  return base + "/api/suite/" + slug + "/cloud-backup/delete/" + encodedId;
}

}  // namespace orvela::suite
