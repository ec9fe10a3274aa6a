/*
 * Stores a notification first and turns to the desktop second, so an entry is in the list even if
 * showing it then fails. Notify and NotifyWithoutWaiting both go through Keep, which tidies the
 * texts, stores the entry and hands back what to show, if anything. They part only afterwards: one
 * waits for the desktop's result, the other just starts the notice. HandleNotify takes the waiting
 * path because its reply reports that result.
 */
#include "messaging/Notifications.h"

#include <optional>

#include "base/Json.h"
#include "base/Log.h"
#include "base/Text.h"
#include "messaging/JsonList.h"
#include "messaging/MessagingSettings.h"
#include "platform/Desktop.h"

namespace orvela::messaging {

namespace {
constexpr size_t kNotificationCap = 25;
constexpr int kOnScreenMs = 4000;
// Half a second longer than kOnScreenMs, which leaves a margin when showing takes as long as the
// notice stays up.
constexpr int kShowTimeoutMs = 4500;
}  // namespace

void AddNotification(const SuiteContext& context, SettingsFiles& files, const std::string& title,
                     const std::string& body, const std::string& kind) {
  nlohmann::ordered_json entry;
  entry["createdAt"] = NowLocal("%Y-%m-%d %H:%M:%S");
  entry["title"] = title;
  entry["body"] = body;
  entry["kind"] = kind;
  // The entry is moved out inside the callback, so the callback is good for one run only. Its time
  // was taken before the files were held.
  files.WithFiles([&](const HeldFiles& held) {
    PrependToJsonList(held, context.NotificationsFile(), std::move(entry), kNotificationCap);
  });
}

nlohmann::ordered_json LoadNotifications(const SuiteContext& context, const HeldFiles& files) {
  return LoadJsonList(files, context.NotificationsFile());
}

namespace {
// Keeps the notification in the in-app list; what the desktop is to show when the user lets it
// (or the caller forces it), or nothing when the body is blank and nothing was kept.
std::optional<platform::DesktopNotification> Keep(const SuiteContext& context, SettingsFiles& files,
                                                  const std::string& title, const std::string& body,
                                                  bool force, const std::string& kind) {
  std::string heading = Trim(title);
  std::string text = Trim(body);
  if (heading.empty()) heading = context.AppName();
  // Leaves before the settings are read or the list is touched, so a blank body has no effect at
  // all, even with force.
  if (text.empty()) return std::nullopt;
  // Notifications count as switched on when the setting is missing.
  bool enabled = BoolMember(ReadIntegrationSettings(context, files), "notificationsEnabled", true);
  AddNotification(context, files, heading, text, kind);
  // Comes after AddNotification on purpose: switching notifications off silences the desktop but
  // the in-app list still gets the entry.
  if (!force && !enabled) return std::nullopt;
  return platform::DesktopNotification{context.AppName(), heading, text, kOnScreenMs};
}
}  // namespace

bool Notify(const SuiteContext& context, SettingsFiles& files, const std::string& title, const std::string& body,
            bool force, const std::string& kind) {
  std::optional<platform::DesktopNotification> shown = Keep(context, files, title, body, force, kind);
  // With nothing to show, the desktop is not called and the result is false.
  return shown && platform::ShowNotification(*shown, kShowTimeoutMs);
}

void NotifyWithoutWaiting(const SuiteContext& context, SettingsFiles& files, const std::string& title,
                          const std::string& body, const std::string& kind) {
  std::optional<platform::DesktopNotification> shown = Keep(context, files, title, body, false, kind);
  if (shown && !platform::StartNotification(*shown)) log::Warning("A desktop notification could not be started.");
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
  // False when notifications are switched off as well as when the desktop failed to show the
  // notice; the reply does not tell these apart.
  answer["osDelivered"] = delivered;
  answer["message"] = std::string("Notification logged") +
                      (delivered ? " and dispatched to OS notification center" : " in app alert center") + ".";
  JsonReply(reply, answer);
}

}  // namespace orvela::messaging
