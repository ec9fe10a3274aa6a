// The desktop window host: our web-view host library when it lies beside the executable,
// otherwise the default browser plus a small controller window that keeps the program alive.
#pragma once
#include <string>

namespace orvela::app {

// Loads the web-view library (libzendri_webview.so; zendri_webview.dll on Windows) from the executable's folder and runs its "zendri_run_webview2"
// export; true only when the export returned exactly 1 (its window has closed).
bool RunWebViewHost(const std::string& title, const std::string& url, int width, int height);
// Opens the URL in the browser and shows the controller window until it is closed. With no
// display it says so on stderr and keeps the server running until the process is asked to stop.
void RunControllerWindow(const std::string& title, const std::string& url);
// ui/app-icon.ico, else the first *.ico in the folder, else the first ui/*.ico, else "".
std::string FindAppIcon(const std::string& folder);

}  // namespace orvela::app
