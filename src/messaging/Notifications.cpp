#include "messaging/Notifications.h"

#include "base/Json.h"
#include "base/Text.h"
#include "messaging/JsonList.h"
#include "messaging/MessagingSettings.h"
#include "platform/Desktop.h"

namespace orvela::messaging {

namespace {
constexpr size_t kNotificationCap = 25;
constexpr int kOnScreenMs = 4000;
constexpr int kShowTimeoutMs = 4500;
}  // namespace

void AddNotification(const SuiteContext& context, SettingsFiles& files, const std::string& title,
                     const std::string& body, const std::string& kind) {
  nlohmann::ordered_json entry;
  entry["createdAt"] = NowLocal("%Y-%m-%d %H:%M:%S");
  entry["title"] = title;
  entry["body"] = body;
  entry["kind"] = kind;
  files.WithFiles([&](const HeldFiles& held) {
    PrependToJsonList(held, context.NotificationsFile(), std::move(entry), kNotificationCap);
  });
}

nlohmann::ordered_json LoadNotifications(const SuiteContext& context, const HeldFiles& files) {
  return LoadJsonList(files, context.NotificationsFile());
}

bool Notify(const SuiteContext& context, SettingsFiles& files, const std::string& title, const std::string& body,
            bool force, const std::string& kind) {
  std::string heading = Trim(title);
  std::string text = Trim(body);
  if (heading.empty()) heading = context.AppName();
  if (text.empty()) return false;
  bool enabled = BoolMember(ReadIntegrationSettings(context, files), "notificationsEnabled", true);
  AddNotification(context, files, heading, text, kind);
  if (!force && !enabled) return false;
  return platform::ShowNotification({context.AppName(), heading, text, kOnScreenMs}, kShowTimeoutMs);
}

void HandleNotify(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request, ApiReply& reply) {
  const nlohmann::json& object = request.object;
  std::string title = TextMember(object, "title", context.AppName());
  std::string body = TextMember(object, "body", "Desktop & mobile notification channel active.");
  std::string kind = TextMember(object, "kind", "info");
  bool force = BoolMember(object, "force", false);

  bool delivered = Notify(context, files, Trim(title), Trim(body), force, Trim(kind));
  nlohmann::ordered_json answer;
  answer["ok"] = true;
  answer["osDelivered"] = delivered;
  answer["message"] = std::string("Notification logged") +
                      (delivered ? " and dispatched to OS notification center" : " in app alert center") + ".";
  JsonReply(reply, answer);
}

}  // namespace orvela::messaging
