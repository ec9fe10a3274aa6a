// Desktop notifications: every notification with a body is kept in the in-app list
// ("zendri_notifications.json", newest first, at most 25) and, when notifications are switched on
// or the caller forces it, shown on the desktop through notify-send. Showing is never required.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "base/Reply.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"
#include "suite/SuiteRequest.h"

namespace orvela::messaging {

// Records the notification and shows it when allowed; true when the desktop showed it. A blank body
// records and shows nothing. A blank title becomes the application name. kind: "info", "success",
// "warning", "error" or the caller's own word. Holds the settings files for short reads and writes
// only (never while running notify-send), so the caller must not hold them.
bool Notify(const SuiteContext& context, SettingsFiles& files, const std::string& title, const std::string& body,
            bool force, const std::string& kind = "info");

// The same for a caller that does not need the answer (a backup): the desktop is asked to show it
// and not waited for, so a slow or broken desktop never holds the caller.
void NotifyWithoutWaiting(const SuiteContext& context, SettingsFiles& files, const std::string& title,
                          const std::string& body, const std::string& kind);

// Puts one entry {createdAt, title, body, kind} first in the notification list (at most 25 kept).
// Holds the settings files; the caller must not hold them.
void AddNotification(const SuiteContext& context, SettingsFiles& files, const std::string& title,
                     const std::string& body, const std::string& kind);

// The notification list as stored (an empty array when missing or damaged).
nlohmann::ordered_json LoadNotifications(const SuiteContext& context, const HeldFiles& files);

// POST "/api/zendri/notify".
void HandleNotify(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request, ApiReply& reply);

}  // namespace orvela::messaging
