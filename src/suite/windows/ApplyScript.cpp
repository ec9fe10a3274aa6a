// The update install step on Windows: a small batch file that takes its paths as arguments.
#include "suite/ApplyScript.h"

namespace orvela::suite {

// WriteApplyScript appends this to the updates folder; the extension makes cmd.exe treat the file
// as a batch script.
const char* ApplyScriptName() { return "apply_update.cmd"; }

// Lines end in CR LF, as cmd.exe reads labels reliably only then.
const std::string& ApplyScriptText() {
  // The PID only switches retrying on; it is never looked up. With it, a failed first move is
  // tried again until 30 attempts have failed, with a ping of about one second between them;
  // without it, one failure ends at "stuck". Delayed expansion is off so that "!" in a path
  // survives. The "(goto)" line ends the batch context before del, so the script can delete itself
  // without an error about its missing file.
  static const std::string text =
      "@echo off\r\n"
      "rem Installs a downloaded update: apply_update.cmd PROGRAM NEW_FILE [PID]\r\n"
      "rem With a PID the running program still holds its file, so moving it aside is tried again\r\n"
      "rem (about once a second, for up to 30 s) until that program has ended.\r\n"
      "setlocal DisableDelayedExpansion\r\n"
      "set \"program=%~1\"\r\n"
      "set \"new=%~2\"\r\n"
      "set \"waiting=%~3\"\r\n"
      "if \"%program%\"==\"\" goto missing\r\n"
      "if not exist \"%new%\" goto missing\r\n"
      "set /a tries=0\r\n"
      ":moveaside\r\n"
      "move /y \"%program%\" \"%program%.bak\" >nul 2>&1 && goto movein\r\n"
      "if \"%waiting%\"==\"\" goto stuck\r\n"
      "set /a tries+=1\r\n"
      "if %tries% geq 30 goto stuck\r\n"
      "ping -n 2 127.0.0.1 >nul\r\n"
      "goto moveaside\r\n"
      ":movein\r\n"
      "move /y \"%new%\" \"%program%\" >nul 2>&1 && goto started\r\n"
      "move /y \"%program%.bak\" \"%program%\" >nul 2>&1\r\n"
      "echo apply_update: could not move the new program in; the old one is back 1>&2\r\n"
      "exit /b 1\r\n"
      ":started\r\n"
      "start \"\" \"%program%\"\r\n"
      "(goto) 2>nul & del \"%~f0\"\r\n"
      ":missing\r\n"
      "echo apply_update: the new program file is missing: \"%new%\" 1>&2\r\n"
      "exit /b 1\r\n"
      ":stuck\r\n"
      "echo apply_update: the program could not be moved aside; nothing was changed 1>&2\r\n"
      "exit /b 1\r\n";
  return text;
}

}  // namespace orvela::suite
