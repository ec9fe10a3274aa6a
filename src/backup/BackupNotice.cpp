#include "backup/BackupNotice.h"

#include "messaging/Notifications.h"

namespace orvela::backup {

void BackupNotice(const SuiteContext& context, SettingsFiles& files, const std::string& title, const std::string& body,
                  const std::string& kind) {
  // Kept in the in-app list; shown on the desktop only when the user lets notifications through.
  (void)messaging::Notify(context, files, title, body, false, kind);
}

}  // namespace orvela::backup
