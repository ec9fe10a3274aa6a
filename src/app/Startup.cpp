/*
 * Works out the program's paths, its port and whether it runs without a window, then keeps the
 * process alive through the interface or a wait for a stop signal. RunUserInterface first probes
 * for the listening port, then tries the web-view host and after it the controller window, or goes
 * straight to the wait when headless. The lock file's path and the port parser are shared by the
 * code that hands over to a copy already running. Folder strings carry their trailing separator
 * throughout, because paths are built by plain concatenation.
 */
#include "app/Startup.h"

#include <cstdio>
#include <fmt/format.h>

#include "app/DesktopHost.h"
#include "base/Files.h"
#include "base/Log.h"
#include "base/Text.h"
#include "platform/Platform.h"

namespace orvela::app {

const char* const kWindowTitle = "OrvelaVinto \u2014 Church Finance, Giving & Official Receipts";

// Keeps everything up to the last separator: "/opt/orvela/app" gives "/opt/orvela/". The colon
// counts as a separator for drive-relative Windows paths, so "C:app.exe" gives "C:" plus the
// native separator.
std::string FolderOf(const std::string& executablePath) {
  auto cut = executablePath.find_last_of("/\\:");
  std::string folder = cut == std::string::npos ? std::string() : executablePath.substr(0, cut + 1);
  if (folder.empty() || folder.back() != platform::PathSeparator()) folder += platform::PathSeparator();
  return folder;
}

std::string AppDir() { return FolderOf(platform::ExecutablePath()); }

std::string DataFolderFor(const std::string& appDir) { return appDir + "data/"; }

std::string DbPathFor(const std::string& appDir) { return DataFolderFor(appDir) + "orvela_vinto.sqlite3"; }

bool IsHeadlessRequested(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    std::string a = AsciiLower(Trim(arg));
    if (a == "--headless" || a == "--headless-server" || a == "--server-only") return true;
  }
  // The environment is consulted only when no switch matched, so it can turn headless mode on but
  // not off.
  auto value = platform::GetEnvNoCase("ZENDRI_HEADLESS");
  return value && AsciiUpper(*value) == "1";
}

uint16_t ParsePortFromUrl(const std::string& url, uint16_t defaultPort) {
  std::string rest = url;
  if (auto p = rest.find("://"); p != std::string::npos) rest = rest.substr(p + 3);
  auto colon = rest.find(':');
  if (colon == std::string::npos) return defaultPort;
  rest = rest.substr(colon + 1);
  if (auto slash = rest.find('/'); slash != std::string::npos) rest = rest.substr(0, slash);
  rest = Trim(rest);
  // At most 9 characters are accepted, so stol below can't overflow even where long has 32 bits.
  if (rest.empty() || rest.size() > 9) return defaultPort;
  // A sign is let through here, but "-5" then fails the range check and gives the default.
  size_t i = (rest[0] == '-' || rest[0] == '+') ? 1 : 0;
  if (i == rest.size()) return defaultPort;
  for (size_t j = i; j < rest.size(); ++j)
    if (rest[j] < '0' || rest[j] > '9') return defaultPort;
  long value = std::stol(rest);
  return (value >= 1 && value <= 65535) ? static_cast<uint16_t>(value) : defaultPort;
}

std::string WaitForServerUrl(const std::string& baseUrl, int budgetMs) {
  uint16_t first = ParsePortFromUrl(baseUrl, 19000);
  // The budget counts only the sleeps, not the time the probes take: 6500 ms allows 163 rounds of
  // 40 ms.
  for (int elapsed = 0; elapsed < budgetMs; elapsed += 40) {
    for (int i = 0; i < 16; ++i) {
      // An int, so that adding to a port near 65535 doesn't wrap round to a low one.
      int port = first + i;
      if (port <= 65535 && platform::IsLocalPortOpen(static_cast<uint16_t>(port)))
        return fmt::format("http://127.0.0.1:{}/", port);
    }
    platform::SleepMs(40);
  }
  // When nothing answered in time, the caller still gets a URL to show.
  return baseUrl;
}

void ServeUntilStopped(const std::string& url) {
  platform::PrepareStopSignals();
  std::printf("[Zendrilab] Local engine listening at %s\n", url.c_str());
  // Flushed before the blocking wait; otherwise a piped stdout could hold the line back until the
  // process ends.
  std::fflush(stdout);
  int signal = platform::WaitForStopSignal();
  std::printf("Stop requested (signal %d): closing the server and the ledger.\n", signal);
  std::fflush(stdout);
}

void RunUserInterface(const std::vector<std::string>& args, const std::string& title, const std::string& baseUrl,
                      int width, int height) {
  // main starts the interface only once this copy listens on baseUrl, so the search ends there.
  std::string url = WaitForServerUrl(baseUrl, 6500);
  if (IsHeadlessRequested(args)) return ServeUntilStopped(url);
  if (!RunWebViewHost(title, url, width, height)) RunControllerWindow(title, url);
}

uint16_t PortFromArgs(const std::vector<std::string>& args) {
  // A "--port" in last place has no value and is ignored. An invalid value doesn't end the search:
  // "--port abc --port 19001" gives 19001. Zero can mark failure because the parser accepts only 1
  // to 65535.
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (Trim(args[i]) != "--port") continue;
    uint16_t port = ParsePortFromUrl(":" + args[i + 1], 0);
    if (port != 0) return port;
  }
  return kDefaultPort;
}

std::string InstanceLockPathFor(const std::string& appDir) { return DataFolderFor(appDir) + "orvela_vinto.lock"; }

int HandOverToRunningCopy(const std::vector<std::string>& args, const std::string& appDir) {
  std::string text = Trim(ReadWholeFile(InstanceLockPathFor(appDir)).value_or(""));
  // A lock file that is missing, empty or not a valid number leads to the default port.
  uint16_t port = ParsePortFromUrl(":" + text, kDefaultPort);
  std::string url = fmt::format("http://127.0.0.1:{}/", port);
  bool headless = IsHeadlessRequested(args);
  std::printf("OrvelaVinto is already running from this folder at %s; %s\n", url.c_str(),
              headless ? "this copy ends." : "opening its window instead.");
  std::fflush(stdout);
  if (!headless) platform::OpenUrl(url);
  return 0;
}

// Returns 2, while a handover to a running copy returns 0, so a calling script can tell the two
// apart.
int ReportPortTaken(uint16_t port) {
  std::string message = fmt::format(
      "Port {} is already taken by another program or by a copy of OrvelaVinto running from another folder. "
      "Close it, or start this copy with --port and a free port number.",
      port);
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  log::Error(message);
  return 2;
}

}  // namespace orvela::app
