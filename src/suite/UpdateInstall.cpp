#include "suite/UpdateInstall.h"

#include <filesystem>
#include <vector>

#include "base/Log.h"
#include "platform/Platform.h"

namespace orvela::suite {

const std::string& ApplyScriptText() {
  static const std::string text = R"(#!/bin/sh
# Installs a downloaded update: apply_update.sh PROGRAM NEW_FILE [PID]
program="$1"
new="$2"
if [ -n "$3" ]; then
  tries=0
  while kill -0 "$3" 2>/dev/null && [ "$tries" -lt 150 ]; do
    sleep 0.2
    tries=$((tries + 1))
  done
fi
if [ -z "$program" ] || [ ! -f "$new" ]; then
  echo "apply_update: the new program file is missing: $new" >&2
  exit 1
fi
mv -f "$program" "$program.bak" || exit 1
if ! mv -f "$new" "$program"; then
  mv -f "$program.bak" "$program"
  echo "apply_update: could not move the new program in; the old one is back" >&2
  exit 1
fi
chmod +x "$program"
"$program" </dev/null >/dev/null 2>&1 &
rm -f "$0"
)";
  return text;
}

std::string WriteApplyScript(const std::string& updatesFolder) {
  std::string path = updatesFolder + "apply_update.sh";
  if (platform::WriteFileAtomic(path, ApplyScriptText())) return path;
  log::Error("Could not write the update script " + path);
  return {};
}

PendingInstall TakePendingInstall(UpdateState& state) {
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
  std::vector<std::string> arguments = {install.script, programPath, install.newFile};
  if (processId > 0) arguments.push_back(std::to_string(processId));
  if (platform::StartDetached("/bin/sh", arguments)) return true;
  log::Error("Could not start the update script " + install.script);
  return false;
}

}  // namespace orvela::suite
