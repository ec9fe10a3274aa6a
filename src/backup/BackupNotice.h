// How backups tell the desktop about their outcome: a notification entry and, when the user lets
// it, a desktop pop-up. Failures to show one are never the backup's failure.
#pragma once
#include <string>

#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"

namespace orvela::backup {

void BackupNotice(const SuiteContext& context, SettingsFiles& files, const std::string& title, const std::string& body,
                  const std::string& kind);

}  // namespace orvela::backup
