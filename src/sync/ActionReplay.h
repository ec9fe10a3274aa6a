// Replaying a list of actions against this program's own server, so every change a phone sends
// passes the same routes, checks and permission gate as one made in the page. An action counts as
// applied only when the server took it (a 2xx reply that is not {"ok":false}); every other one is
// kept in the rejected list with the reason.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"

namespace orvela::sync {

struct ReplayOutcome {
  int applied = 0;
  int rejected = 0;
};

// Replays the objects of actions in order (other elements are skipped; a value that is not an
// array replays nothing). token: the sign-in token the requests carry ("" for none), so they have
// exactly the rights of whoever asked. source names the path in the rejected list ("relay" or
// "network").
ReplayOutcome ApplyActions(const SuiteContext& context, SettingsFiles& files, const nlohmann::json& actions,
                           const std::string& token, const std::string& source);

}  // namespace orvela::sync
