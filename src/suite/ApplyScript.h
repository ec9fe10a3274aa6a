// The update install script's fixed text and file name, in the system's own shell: a shell script
// here, a batch file on Windows (suite/windows/ApplyScript.cpp).
#pragma once
#include <string>

namespace orvela::suite {

// "apply_update.sh" here, "apply_update.cmd" on Windows.
const char* ApplyScriptName();

// The script's text: apply_update PROGRAM NEW_FILE [PID]. With a PID it first waits (up to about
// 30 s) for that process to end.
const std::string& ApplyScriptText();

}  // namespace orvela::suite
