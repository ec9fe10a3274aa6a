// The background refresh: delivers support tickets and error reports still waiting, runs the team
// sync through the cloud when it is switched on and set up, and checks for an update. Only one
// runs at a time, whichever thread starts it; a second caller returns at once. A set stop flag
// ends a transfer in progress and skips the steps not yet begun.
#pragma once
#include <functional>
#include <nlohmann/json.hpp>

#include "suite/BusyFlag.h"
#include "suite/HttpRunner.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"
#include "suite/UpdateState.h"

namespace orvela::app {

// True when the integration settings switch the cloud sync on ("cloudSyncEnabled") and give a room
// code and a passkey of at least 4 characters each, blanks around them not counted.
bool CloudSyncWanted(const nlohmann::ordered_json& integrations);

struct BackgroundRefresh {
  const SuiteContext& context;
  SettingsFiles& files;
  suite::UpdateState& update;
  suite::BusyFlag& busy;
  suite::AbortFlag abort;
  // The cloud sync run with the saved room code and passkey; may be empty.
  std::function<void()> cloudSync;

  // One refresh; false when another was already running (nothing was done).
  bool Run() const;
};

}  // namespace orvela::app
