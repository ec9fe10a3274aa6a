/*
 * Copies the opened settings out under the file hold, which ends before the caller uses them.
 */
#include "messaging/MessagingSettings.h"

#include "messaging/IntegrationSettings.h"

namespace orvela::messaging {

nlohmann::ordered_json ReadIntegrationSettings(const SuiteContext& context, SettingsFiles& files) {
  return files.WithFiles([&](const HeldFiles& held) { return LoadIntegrations(context, held); });
}

}  // namespace orvela::messaging
