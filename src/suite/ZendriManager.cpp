#include "suite/ZendriManager.h"

#include <filesystem>

#include "access/PermissionGate.h"
#include "backup/BackupRun.h"
#include "backup/BackupSchedulerThread.h"
#include "documents/TextUtil.h"
#include "suite/SuiteRoutes.h"

namespace orvela {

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
    start = end + 1;
  }
  return {};
}

void SuiteReplyJson(ApiReply& reply, const nlohmann::ordered_json& body, int status) {
  reply.status = status;
  reply.contentType = "application/json; charset=utf-8";
  reply.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void SuiteReplyError(ApiReply& reply, const std::string& message, int status) {
  nlohmann::ordered_json body;
  body["ok"] = false;
  body["error"] = message;
  SuiteReplyJson(reply, body, status);
}

TZendriManager::TZendriManager(const std::string& slug, const std::string& appName, const std::string& appDir,
                               uint16_t port)
    : slug_(AsciiLower(Trim(slug))), appName_(Trim(appName)), appDir_(appDir), port_(port) {
  if (appDir_.empty() || appDir_.back() != '/') appDir_ += '/';
  std::error_code ec;
  for (const std::string& folder : {DataFolder(), UpdatesFolder(), BackupsFolder()})
    std::filesystem::create_directories(folder, ec);
  backupScheduler_ = std::make_unique<TZendriBackupSchedulerThread>(
      [this] { backup::ScheduledBackupTick(*this); },
      [] { /* the background refresh (tickets, cloud sync, update check) attaches here */ });
}

TZendriManager::~TZendriManager() { backupScheduler_.reset(); }

bool TZendriManager::HandleRequest(const ApiRequest& request, ApiReply& reply) {
  reply = ApiReply{};
  ApiReply refusal;
  if (!PermissionGate(*this, request, refusal)) {
    reply = std::move(refusal);
    return true;
  }
  const std::string prefix = "/api/zendri/";
  if (request.path.compare(0, prefix.size(), prefix) != 0) return false;

  for (const SuiteRouteRow& row : SuiteRouteTable()) {
    if (request.path != row.path) continue;
    std::string methods = std::string("|") + row.method + "|";
    if (methods.find("|" + request.method + "|") == std::string::npos) continue;
    if (!row.handler) break;
    SuiteRequest suiteRequest{request};
    if (row.input == SuiteInput::Object) {
      std::string trimmed = Trim(request.body);
      if (!trimmed.empty()) {
        auto parsed = nlohmann::json::parse(trimmed, nullptr, false);
        if (!parsed.is_discarded() && parsed.is_object()) suiteRequest.object = std::move(parsed);
      }
    }
    row.handler(*this, suiteRequest, reply);
    return true;
  }
  SuiteReplyError(reply, "Requested action is not available.", 404);
  return true;
}

}  // namespace orvela
