// The folder dialog and notifications through the desktop's small helper programs (zenity and
// notify-send), each given an argument vector, so titles and texts reach the desktop exactly as
// written.
#include "platform/Desktop.h"

#include "platform/Platform.h"
#include "platform/Process.h"

namespace orvela::platform {

namespace {

std::string LastLineTrimmed(const std::string& output) {
  // Toolkit warnings share the output; the choice is the last line.
  std::string line = output;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (size_t newline = line.rfind('\n'); newline != std::string::npos) line.erase(0, newline + 1);
  return line;
}

// The title and text go after "--", so neither can be read as an option.
std::vector<std::string> NotifySendArguments(const DesktopNotification& notification) {
  return {"--app-name=" + notification.appName, "--icon=dialog-information",
          "--expire-time=" + std::to_string(notification.showMs), "--", notification.title, notification.body};
}

}  // namespace

std::optional<std::string> PickFolder(const std::string& title, const std::string& startFolder, int timeoutMs) {
  std::vector<std::string> args = {"--file-selection", "--directory", "--title=" + title};
  // zenity opens inside the folder only when its name ends in a separator.
  if (!startFolder.empty()) args.push_back("--filename=" + startFolder + (startFolder.back() == '/' ? "" : "/"));
  SpawnOutcome run = SpawnProcess("zenity", args, timeoutMs);
  // A missing zenity, a closed dialog and the time-out all read as cancelled.
  if (!run.started || run.timedOut || run.exitCode != 0) return std::nullopt;
  // A choice is an absolute folder name; a last line that is not one is a toolkit message.
  std::string chosen = LastLineTrimmed(run.output);
  if (chosen.empty() || chosen.front() != '/') return std::nullopt;
  return chosen;
}

bool ShowNotification(const DesktopNotification& notification, int timeoutMs) {
  SpawnOutcome shown = SpawnProcess("notify-send", NotifySendArguments(notification), timeoutMs);
  return shown.started && !shown.timedOut && shown.exitCode == 0;
}

bool StartNotification(const DesktopNotification& notification) {
  // Through a shell only to silence it (what it prints without a desktop is not the program's);
  // the texts travel as the shell's positional arguments, never as part of its command.
  std::vector<std::string> arguments = {"-c", "exec notify-send \"$@\" >/dev/null 2>&1", "notify-send"};
  for (std::string& argument : NotifySendArguments(notification)) arguments.push_back(std::move(argument));
  return StartDetached("/bin/sh", arguments);
}

}  // namespace orvela::platform
