// How the messaging and hardware services read the integration settings: one copy taken while the
// settings files are held, then read member by member (TextMember, BoolMember) with each reader's
// own default, so no network or device work ever runs while the files are held.
#pragma once
#include <nlohmann/json.hpp>

#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"

namespace orvela::messaging {

// A copy of the stored integration settings (secrets opened).
nlohmann::ordered_json ReadIntegrationSettings(const SuiteContext& context, SettingsFiles& files);

}  // namespace orvela::messaging
