// Installing a verified update: the install script in the updates folder and starting it once the
// program has ended. The script takes its paths as arguments (nothing from outside is written
// into its text), checks the new file before it moves the running program aside, keeps the old
// program as "<program>.bak" and puts it back when moving the new file in fails.
#pragma once
#include <string>

#include "suite/UpdateState.h"

namespace orvela::suite {

// Writes the script (see ApplyScript.h) to its file in updatesFolder (replacing an older one); its full path,
// or "" when it could not be written.
std::string WriteApplyScript(const std::string& updatesFolder);

// What a verified download needs to be installed.
struct PendingInstall {
  std::string script;
  std::string newFile;
};

// Takes the pending install out of the state and clears it, so it is started at most once;
// empty members when none is pending.
PendingInstall TakePendingInstall(UpdateState& state);

// Starts the script with the system's shell, detached, to replace programPath once process processId has
// ended (0: do not wait). False when nothing is pending, the script is gone, or it could not be started.
bool StartInstall(const PendingInstall& install, const std::string& programPath, long processId);

}  // namespace orvela::suite
