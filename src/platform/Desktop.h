// The desktop's own folder dialog and passing notifications. Both are best-effort: without a desktop
// session they report that nothing was chosen or shown, and the caller carries on.
#pragma once
#include <optional>
#include <string>

namespace orvela::platform {

// The folder the user chose; nullopt when the dialog was cancelled, closed, timed out or could not be
// shown. startFolder, when not empty, is an existing folder the dialog opens in.
std::optional<std::string> PickFolder(const std::string& title, const std::string& startFolder, int timeoutMs);

struct DesktopNotification {
  std::string appName;
  std::string title;
  std::string body;
  int showMs = 4000;  // how long it stays on screen
};

// Shows the notification; false when the desktop could not show it.
bool ShowNotification(const DesktopNotification& notification, int timeoutMs);
// Starts showing the notification and returns at once, for a caller that does not need to know
// whether it was shown: a backup is not held while the desktop shows (or fails to show) its
// notice. False when it could not even be started.
bool StartNotification(const DesktopNotification& notification);

}  // namespace orvela::platform
