/*
 * Writes the install script, hands the pending install to one taker and launches the script with
 * the arguments it expects.
 */
#include "suite/UpdateInstall.h"

#include <filesystem>
#include <vector>

#include "base/Log.h"
#include "platform/Platform.h"
#include "platform/Process.h"
#include "suite/ApplyScript.h"

namespace orvela::suite {

std::string WriteApplyScript(const std::string& updatesFolder) {
  std::string path = updatesFolder + ApplyScriptName();
  if (platform::WriteFileAtomic(path, ApplyScriptText())) return path;
  log::Error("Could not write the update script " + path);
  return {};
}

PendingInstall TakePendingInstall(UpdateState& state) {
  // Copying and clearing under one lock means a second caller gets empty paths, which StartInstall
  // turns down.
  return state.Change([](UpdateStatus& status) {
    PendingInstall install{status.pendingUpdate, status.pendingFile};
    status.pendingUpdate.clear();
    status.pendingFile.clear();
    return install;
  });
}

bool StartInstall(const PendingInstall& install, const std::string& programPath, long processId) {
  std::error_code ec;
  if (install.script.empty() || !std::filesystem::exists(install.script, ec)) return false;
  // The order is fixed by the script: program, new file, then the optional process id, without
  // which it tries the move only once.
  std::vector<std::string> arguments = {programPath, install.newFile};
  if (processId > 0) arguments.push_back(std::to_string(processId));
  if (platform::StartScriptDetached(install.script, arguments)) return true;
  log::Error("Could not start the update script " + install.script);
  return false;
}

}  // namespace orvela::suite
