#include "backup/BackupNotice.h"

#include "suite/ZendriManager.h"

namespace orvela::backup {

void BackupNotice(TZendriManager& manager, const std::string& title, const std::string& body, const std::string& kind) {
  // Notifications are attached here once the notification centre is in place.
  (void)manager;
  (void)title;
  (void)body;
  (void)kind;
}

}  // namespace orvela::backup
