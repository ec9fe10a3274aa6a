// Starting a local program and collecting what it prints. The program gets an argument vector
// (never a shell), standard output and standard error share one pipe, and a time-out ends the
// program (and anything it started in its process group) so a hung tool cannot hold a caller.
#pragma once
#include <string>
#include <vector>

namespace orvela::platform {

struct SpawnOutcome {
  bool started = false;   // false when the program could not be started at all
  bool timedOut = false;  // ended by us because the time-out passed
  int exitCode = -1;      // the program's exit code; 1 after a time-out; -1 when not started
  std::string output;     // standard output and standard error as they arrived, untrimmed
};

// Runs program (looked up on PATH when it holds no "/") with the arguments, waits for it to end,
// and returns its output. timeoutMs <= 0 waits without limit. Standard input is /dev/null.
SpawnOutcome SpawnProcess(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs);

// Starts a script of the system's own shell (sh here, a batch file on Windows) with the arguments,
// detached, so it may outlive the program. The arguments are only paths and numbers the program
// made itself; where the shell would read one as anything but text, nothing is started (false).
bool StartScriptDetached(const std::string& script, const std::vector<std::string>& arguments);

}  // namespace orvela::platform
