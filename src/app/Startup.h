// The life of the process: where it lives, whether it runs without a window, finding the
// server's URL, and handing that URL to the desktop window host.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orvela::app {

constexpr uint16_t kDefaultPort = 18945;
extern const char* const kWindowTitle;  // "OrvelaVinto — Church Finance, Giving & Official Receipts"
constexpr int kWindowWidth = 1320;
constexpr int kWindowHeight = 820;

// The folder of an executable path, ending in the native separator.
std::string FolderOf(const std::string& executablePath);
// The running executable's folder, ending in the native separator.
std::string AppDir();
// The data folder under the program folder (ending in "/"): the ledger, the suite's files, the log.
std::string DataFolderFor(const std::string& appDir);
std::string DbPathFor(const std::string& appDir);

// Switches (trimmed, any case): --headless, --headless-server, --server-only; else ZENDRI_HEADLESS = "1".
bool IsHeadlessRequested(const std::vector<std::string>& args);
uint16_t ParsePortFromUrl(const std::string& url, uint16_t defaultPort);
std::string WaitForServerUrl(const std::string& baseUrl, int budgetMs);
// Says where the server listens and serves until the process is asked to stop.
void ServeUntilStopped(const std::string& url);
// Returns when the window is closed or, without one, when the process is asked to stop.
void RunUserInterface(const std::vector<std::string>& args, const std::string& title, const std::string& baseUrl,
                      int width, int height);

// The extra --port N switch; the default port when absent or invalid.
uint16_t PortFromArgs(const std::vector<std::string>& args);

// The lock file that marks the program folder as in use; it holds the running copy's port.
std::string InstanceLockPathFor(const std::string& appDir);
// Another copy already runs from this program folder: shows its window (none when headless) and
// says so. The exit code for this copy.
int HandOverToRunningCopy(const std::vector<std::string>& args, const std::string& appDir);
// This copy could not listen on its port while no other copy runs from its folder: says so. The
// exit code for this copy.
int ReportPortTaken(uint16_t port);

}  // namespace orvela::app
