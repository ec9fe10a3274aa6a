#include "messaging/Notifications.h"

#include "base/Text.h"
#include "messaging/JsonList.h"
#include "messaging/MessagingSettings.h"
#include "suite/HttpRunner.h"
#include "suite/ZendriManager.h"

namespace orvela::messaging {

namespace {
constexpr size_t kNotificationCap = 25;
constexpr int kShowTimeoutMs = 4500;
}  // namespace

void AddNotification(TZendriManager& manager, const std::string& title, const std::string& body,
                     const std::string& kind) {
  nlohmann::ordered_json entry;
  entry["createdAt"] = NowLocal("%Y-%m-%d %H:%M:%S");
  entry["title"] = title;
  entry["body"] = body;
  entry["kind"] = kind;
  std::lock_guard<std::mutex> hold(manager.Lock());
  PrependToJsonList(manager.NotificationsFile(), std::move(entry), kNotificationCap);
}

nlohmann::ordered_json LoadNotifications(const TZendriManager& manager) {
  return LoadJsonList(manager.NotificationsFile());
}

bool Notify(TZendriManager& manager, const std::string& title, const std::string& body, bool force,
            const std::string& kind) {
  std::string heading = Trim(title);
  std::string text = Trim(body);
  if (heading.empty()) heading = manager.AppName();
  if (text.empty()) return false;
  bool enabled = SettingFlag(ReadIntegrationSettings(manager), "notificationsEnabled", true);
  AddNotification(manager, heading, text, kind);
  if (!force && !enabled) return false;
  // Arguments travel as a vector, so title and body reach the desktop exactly as written.
  suite::ProcessResult shown = suite::RunProcess(
      "notify-send",
      {"--app-name=" + manager.AppName(), "--icon=dialog-information", "--expire-time=4000", "--", heading, text},
      kShowTimeoutMs);
  return shown.ok;
}

void HandleNotify(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply) {
  std::string title = manager.AppName();
  std::string body = "Desktop & mobile notification channel active.";
  std::string kind = "info";
  RequestText(request.object, "title", title);
  RequestText(request.object, "body", body);
  RequestText(request.object, "kind", kind);
  bool force = false;
  auto it = request.object.find("force");
  if (it != request.object.end() && it->is_boolean()) force = it->get<bool>();

  bool delivered = Notify(manager, Trim(title), Trim(body), force, Trim(kind));
  reply.status = 200;
  reply.contentType = "application/json; charset=utf-8";
  reply.body = std::string(R"({"ok":true,"osDelivered":)") + (delivered ? "true" : "false") +
               R"(,"message":"Notification logged)" +
               (delivered ? " and dispatched to OS notification center" : " in app alert center") + ".\"}";
}

}  // namespace orvela::messaging
