/*
 * Builds the installation's identity and folders, resolves service addresses, and passes each HTTP
 * request through a fixed chain. HandleRequest checks the origin, serves shell assets, asks the
 * permission gate and only then looks at the path prefix, so the gate also covers requests that go
 * on to other routes. A result of true means the reply is complete; false leaves the request to
 * the caller. Matching suite requests run the handler of their row in SuiteRouteTable.
 */
#include "suite/ZendriManager.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "access/PermissionGate.h"
#include "backup/BackupRun.h"
#include "backup/BackupScheduler.h"
#include "base/Text.h"
#include "platform/Platform.h"
#include "suite/OriginCheck.h"
#include "suite/SuiteRoutes.h"
#include "base/Codec.h"
#include "base/Files.h"

namespace orvela {

namespace {

// Part of the identity hash of MachineId; never changes, or every installation's id would.
constexpr const char* kHardwareIdentityLabel = "OrvelaVinto/ZendriSuite hardware identity v1|";

// Unset and empty variables look alike to callers, so an empty override falls back to the next
// address source.
std::string EnvOrEmpty(const char* name) {
  auto value = platform::GetEnvNoCase(name);
  return value ? *value : std::string();
}


std::string AppIconSvg(const std::string& appName) {
  char initial = 'Z';
  // Only an ASCII letter or digit is used: it needs no escaping in the SVG, and a multi-byte
  // character is never cut. The casts matter because isalnum is undefined for negative char
  // values.
  if (!appName.empty() && static_cast<unsigned char>(appName[0]) < 128 && std::isalnum(static_cast<unsigned char>(appName[0])))
    initial = AsciiUpper(appName.substr(0, 1))[0];
  return std::string(
             "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\" width=\"64\" height=\"64\">"
             "<rect x=\"0\" y=\"0\" width=\"64\" height=\"64\" rx=\"16\" ry=\"16\" fill=\"#047857\"/>"
             "<text x=\"32\" y=\"42\" text-anchor=\"middle\" font-family=\"sans-serif\" font-weight=\"900\" "
             "font-size=\"28\" fill=\"#ffffff\">") +
         initial + "</text></svg>";
}

}  // namespace

// Names match without regard to case and the first match wins; the value is returned as sent,
// without percent-decoding. For "a=1&Token=x=y", the name "token" gives "x=y", because only the
// first "=" splits a pair.
std::string SuiteRequest::QueryValue(const std::string& name) const {
  std::string wanted = AsciiLower(name);
  size_t start = 0;
  const std::string& q = http.query;
  while (start <= q.size()) {
    size_t end = q.find('&', start);
    if (end == std::string::npos) end = q.size();
    std::string pair = q.substr(start, end - start);
    size_t eq = pair.find('=');
    if (eq != std::string::npos && AsciiLower(pair.substr(0, eq)) == wanted) return pair.substr(eq + 1);
    // After the last pair, end is q.size(), so start passes it and the loop stops.
    start = end + 1;
  }
  return {};
}

TZendriManager::TZendriManager(const std::string& slug, const std::string& appName, const std::string& appDir,
                               uint16_t port, suite::OutsideHosts hosts)
    : slug_(AsciiLower(Trim(slug))), appName_(Trim(appName)), appDir_(appDir), port_(port), hosts_(std::move(hosts)) {
  // Must come before the identity text and the folder paths: both use appDir_, and a folder given
  // with or without the final "/" then yields the same machine id.
  if (appDir_.empty() || appDir_.back() != '/') appDir_ += '/';

  // The identity text: computer name, host name, user names and the program folder.
  std::string identity = EnvOrEmpty("COMPUTERNAME") + "|" + platform::HostName() + "|" + EnvOrEmpty("USER") + "|" +
                         EnvOrEmpty("USERNAME") + "|" + appDir_;
  machineId_ = "ZNM-" + AsciiUpper(Sha256Hex(kHardwareIdentityLabel + identity).substr(0, 12));

  // Looked up once, here; a later change of network address is not noticed until the next start.
  std::string lan = platform::FirstLanIPv4();
  if (!lan.empty()) lanAddress_ = lan;

  // Errors land in ec and are ignored, so a folder that cannot be created does not stop
  // construction.
  std::error_code ec;
  for (const std::string& folder : {DataFolder(), UpdatesFolder(), BackupsFolder()})
    std::filesystem::create_directories(folder, ec);
  backupScheduler_ = std::make_unique<BackupScheduler>(
      [this] { backup::ScheduledBackupTick(*this); },
      [] { /* the background refresh (tickets, cloud sync, update check) attaches here */ });
}

// The scheduler's callback uses *this, so it goes before the other members. The destructor is
// defined here because unique_ptr needs the complete BackupScheduler type, which the header only
// declares.
TZendriManager::~TZendriManager() { backupScheduler_.reset(); }

std::string TZendriManager::ApiBaseUrl() const {
  std::string fromEnv = WithoutTrailingSlash(EnvOrEmpty("ZENDRI_API_BASE"));
  return fromEnv.empty() ? hosts_.makerServiceBase : fromEnv;
}

std::string TZendriManager::MspaceEndpointUrl(const nlohmann::ordered_json* settings) const {
  std::string fromEnv = WithoutTrailingSlash(EnvOrEmpty("ZENDRI_MSPACE_URL"));
  if (!fromEnv.empty()) return fromEnv;
  if (settings && settings->is_object()) {
    auto it = settings->find("mspaceEndpoint");
    // A stored value that is not a string, or is empty after trimming, falls through to the
    // built-in endpoint.
    if (it != settings->end() && it->is_string()) {
      std::string stored = WithoutTrailingSlash(it->get<std::string>());
      if (!stored.empty()) return stored;
    }
  }
  return hosts_.smsGatewayEndpoint;
}



// The name is joined to the paths unchecked, so callers pass fixed names, as the asset table does,
// not request text.
std::string TZendriManager::FindSharedAsset(const std::string& name) const {
  // The program's own ui folder first, then the "common" folder shared by the suite's programs
  // one level above the program folder.
  for (const std::string& path : {UiFolder() + name, appDir_ + "../common/" + name}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return path;
  }
  return {};
}

bool TZendriManager::ServeShellAsset(const ApiRequest& request, ApiReply& reply) const {
  if (request.method != "GET") return false;
  const std::string& path = request.path;
  if (path == "/favicon.ico" || path == "/app-icon.png") {
    if (auto bytes = ReadWholeFile(UiFolder() + "app-icon.png")) {
      reply.status = 200;
      reply.contentType = "image/png";
      reply.body = std::move(*bytes);
    } else if (path == "/favicon.ico") {
      // Only the favicon may be missing; "/app-icon.png" falls back to a drawn SVG, whose content
      // type overrides the path's extension.
      reply.status = 404;
      reply.contentType = "text/plain";
      reply.body.clear();
    } else {
      reply.status = 200;
      reply.contentType = "image/svg+xml";
      reply.body = AppIconSvg(appName_);
    }
    return true;
  }
  struct Asset {
    const char* path;
    const char* file;
    const char* contentType;
    const char* missing;
  };
  static const Asset assets[] = {
      {"/zendri-mobile-first.css", "zendri-mobile-first.css", "text/css; charset=utf-8",
       "/* zendri-mobile-first.css not found */"},
      {"/zendri-shell.js", "zendri-shell.js", "application/javascript; charset=utf-8", "/* zendri-shell not found */"},
  };
  for (const Asset& asset : assets) {
    if (path != asset.path) continue;
    reply.status = 200;
    reply.contentType = asset.contentType;
    std::string found = FindSharedAsset(asset.file);
    std::optional<std::string> text = found.empty() ? std::nullopt : ReadWholeFile(found);
    // A missing file still answers 200, with a body that is just a CSS or script comment, so the
    // page parses it without error.
    reply.body = text ? std::move(*text) : std::string(asset.missing);
    return true;
  }
  return false;
}

bool TZendriManager::HandleRequest(const ApiRequest& request, ApiReply& reply) {
  reply = ApiReply{};
  // Pages of other sites (and names that resolve here by DNS rebinding) get nothing at all.
  if (!suite::OriginAllowed(request, reply)) return true;
  if (ServeShellAsset(request, reply)) return true;

  // The gate writes into its own reply, so nothing it sets reaches the handler's reply when it
  // lets the request pass.
  ApiReply refusal;
  if (!PermissionGate(*this, request, refusal)) {
    reply = std::move(refusal);
    return true;
  }
  const std::string prefix = "/api/zendri/";
  if (request.path.compare(0, prefix.size(), prefix) != 0) return false;

  for (const SuiteRouteRow& row : SuiteRouteTable()) {
    if (request.path != row.path) continue;
    // The bars make whole-word matches: a row with "GET|POST" becomes "|GET|POST|", which contains
    // "|POST|" but not "|POS|". A wrong method moves on, since a later row may have the same path.
    std::string methods = std::string("|") + row.method + "|";
    if (methods.find("|" + request.method + "|") == std::string::npos) continue;
    // A row without a handler ends the search and gives the 404 below.
    if (!row.handler) break;
    SuiteRequest suiteRequest{request};
    if (row.input == SuiteInput::Object) {
      std::string trimmed = Trim(request.body);
      if (!trimmed.empty()) {
        auto parsed = nlohmann::json::parse(trimmed, nullptr, false);
        // An empty, malformed or non-object body is not refused here; the handler runs with the
        // object member left at its default.
        if (!parsed.is_discarded() && parsed.is_object()) suiteRequest.object = std::move(parsed);
      }
    }
    row.handler(*this, suiteRequest, reply);
    return true;
  }
  ErrorReply(reply, "Requested action is not available.", 404);
  return true;
}

}  // namespace orvela
