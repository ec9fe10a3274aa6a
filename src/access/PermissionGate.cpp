#include "access/PermissionGate.h"

#include "access/StaffAccounts.h"
#include "base/Json.h"
#include "base/Text.h"
#include "suite/SuiteRequest.h"

namespace orvela {

namespace {

using Json = StaffDocument;

// Identity routes and the staff endpoints that check their callers themselves. The ledger and the
// staff list are not among them: they carry members' names and phones.
constexpr const char* kExemptPaths[] = {"/api/zendri/info",         "/api/zendri/status",     "/api/zendri/sync/ping",
                                        "/api/zendri/error-report", "/api/zendri/rbac/login", "/api/zendri/rbac/logout",
                                        "/api/zendri/rbac/save",    "/api/zendri/rbac/audit",
                                        // The sign-in screen lists the staff from here; the audit
                                        // log in it is given only with a valid token.
                                        "/api/zendri/rbac/config"};

constexpr const char* kSettingsPaths[] = {"/api/settings",
                                          "/api/preset",
                                          "/api/zendri/integrations",
                                          "/api/zendri/backup/config",
                                          "/api/zendri/backup/restore",
                                          "/api/zendri/backup/run-now",
                                          "/api/zendri/backup/cloud/restore"};

// Removing a backup from the cloud vault is a deletion whatever the method.
constexpr const char* kCloudDeletePath = "/api/zendri/backup/cloud/delete";

// The settings that protect the church: where its keys go, who may do what, where its backups are
// and what gets restored over the ledger. While staff access is off nobody signs in, so only this
// machine itself may read or change them; phones keep the ledger.
constexpr const char* kThisMachinePaths[] = {
    "/api/zendri/integrations",     "/api/zendri/rbac/save",         "/api/zendri/rbac/config",
    "/api/zendri/backup/status",    "/api/zendri/backup/config",     "/api/zendri/backup/pick-folder",
    "/api/zendri/backup/run-now",   "/api/zendri/backup/restore",    "/api/zendri/backup/download",
    "/api/zendri/backup/cloud/status", "/api/zendri/backup/cloud/restore", "/api/zendri/backup/cloud/delete",
    "/api/zendri/sync/export",      "/api/zendri/sync/import",       "/api/zendri/sync/cloud-now"};

constexpr const char* kExportPaths[] = {"/api/zendri/backup/download", "/api/export-reports",
                                        "/api/zendri/sync/export"};

// Financial corrections (voiding a receipt) and closing a service's batch, which fixes its count
// for the bank: accountants and above, never the front desk alone.
constexpr const char* kCorrectionPaths[] = {"/api/void-receipt", "/api/batch-close"};

// POST or PUT calls that only read or look something up, recognised by a part of the path.
constexpr const char* kReadingPathParts[] = {"-view",  "preview", "status",                "scan",
                                             "check-update", "verify", "/api/zendri/open-url", "/api/zendri/notify",
                                             "-search"};

template <size_t N>
bool IsOneOf(const std::string& path, const char* const (&paths)[N]) {
  for (const char* candidate : paths)
    if (path == candidate) return true;
  return false;
}

void Refuse(ApiReply& refusal, int status, const char* flag, const char* message) {
  Json body = Json::object();
  body["ok"] = false;
  body[flag] = true;
  body["error"] = message;
  JsonReply(refusal, body, status);
}

void RefuseSignInRequired(ApiReply& refusal) {
  Refuse(refusal, 401, "rbacRequired", "Please sign in with your staff account to perform this action.");
}

// The decision for a signed-in user; true to pass.
bool DecideForUser(const Json& document, const Json& user, const std::string& method, const std::string& path,
                   ApiReply& refusal) {
  auto has = [&](const char* permission) { return HasRbacPermission(document, &user, permission); };
  const char* required = nullptr;
  if (method == "DELETE" || path == kCloudDeletePath) {
    required = "canDelete";
  } else if (IsOneOf(path, kSettingsPaths) || (method != "GET" && path == "/api/zendri/business-profile")) {
    required = "canManageSettings";
  } else if (IsOneOf(path, kCorrectionPaths)) {
    required = "canViewFinancials";
  } else if (IsOneOf(path, kExportPaths)) {
    if (has("canExport") || has("canManageSettings")) return true;
    Refuse(refusal, 403, "rbacDenied", "Your account does not have permission to export or download data.");
    return false;
  } else if (method == "POST" || method == "PUT") {
    for (const char* part : kReadingPathParts)
      if (path.find(part) != std::string::npos) return true;
    if (has("canCreate") || has("canEdit")) return true;
    Refuse(refusal, 403, "rbacDenied", "Your account has read-only access and cannot create or modify records.");
    return false;
  } else {
    return true;
  }
  if (has(required)) return true;
  Refuse(refusal, 403, "rbacDenied", "This action is restricted by your administrator.");
  return false;
}

}  // namespace

PermissionGate::PermissionGate(const SuiteContext& context, SettingsFiles& files, const SignInTable& signIns,
                               PathPredicate changesLedgerData)
    : context_(context), files_(files), signIns_(signIns), changesLedgerData_(std::move(changesLedgerData)) {}

bool PermissionGate::Allows(const ApiRequest& request, ApiReply& refusal) const {
  const std::string& path = request.path;
  if (!StartsWith(path, "/api/")) return true;
  std::shared_ptr<const Json> held =
      files_.WithFiles([&](const HeldFiles& files) { return staffDocument_->Current(context_, files); });
  const Json& document = *held;
  bool enabled = IsRbacEnabled(document);
  if (!enabled && IsOneOf(path, kThisMachinePaths) && !IsThisMachine(request.remoteAddress)) {
    Refuse(refusal, 403, "thisMachineOnly",
           "These settings can only be opened on the office computer itself while Staff Access is off.");
    return false;
  }
  if (IsOneOf(path, kExemptPaths)) return true;
  std::string method = AsciiUpper(Trim(request.method));
  // The ledger routes run whatever the method, so on a route that changes data every method but
  // DELETE is judged as a write; otherwise a GET, HEAD, PATCH or OPTIONS would slip past the checks.
  bool ledgerWrite = changesLedgerData_ && changesLedgerData_(path);
  if (method == "OPTIONS" && !ledgerWrite) return true;
  if (!enabled) return true;

  // With staff access on, nothing under "/api/" but the exempt routes answers without a sign-in:
  // reads carry members' names, phones and giving too.
  const Json* user = UserForToken(signIns_, document, SignInToken(request));
  if (!user) {
    RefuseSignInRequired(refusal);
    return false;
  }
  if (ledgerWrite && method != "DELETE") method = "POST";
  // The customer book also deletes on a POST that asks for it: judge that as the delete it is.
  if (path == "/api/zendri/customers" && AsksToDelete(ParseObject(request.body))) method = "DELETE";
  return DecideForUser(document, *user, method, path, refusal);
}

std::string SignInToken(const ApiRequest& request) {
  SuiteRequest query{request};
  for (const char* name : {"_znd_tok", "token"})
    if (std::string token = Trim(query.QueryValue(name)); !token.empty()) return token;
  return Trim(TextMember(ParseOrderedObject(request.body), "_zndToken"));
}

bool IsThisMachine(const std::string& remoteAddress) {
  std::string address = AsciiLower(Trim(remoteAddress));
  // No address at all is a request made inside the program, not one from the network.
  if (address.empty() || address == "::1") return true;
  if (StartsWith(address, "::ffff:")) address = address.substr(7);
  return StartsWith(address, "127.");
}

}  // namespace orvela
