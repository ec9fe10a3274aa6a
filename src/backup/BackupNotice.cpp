#include "backup/BackupNotice.h"

#include "messaging/Notifications.h"

namespace orvela::backup {

void BackupNotice(const SuiteContext& context, SettingsFiles& files, const std::string& title, const std::string& body,
                  const std::string& kind) {
  // Kept in the in-app list; shown on the desktop only when the user lets notifications through,
  // and never waited for: the backup's answer does not depend on the desktop.
  messaging::NotifyWithoutWaiting(context, files, title, body, kind);
}

}  // namespace orvela::backup
