/*
 * Finds the program's icon and shows the interface in one of two ways. The web-view path loads a
 * library at run time and reports false when the file, the load, the symbol or the run fails,
 * which lets the caller fall back to the controller window. That second path opens the browser
 * first and, if no window can be shown, blocks until a stop is requested.
 */
#include "app/DesktopHost.h"

#include <cstdio>
#include <filesystem>

#include "app/Startup.h"
#include "platform/Platform.h"

namespace orvela::app {

namespace fs = std::filesystem;

std::string FindAppIcon(const std::string& folder) {
  std::error_code ec;
  if (fs::is_regular_file(folder + "ui/app-icon.ico", ec)) return folder + "ui/app-icon.ico";
  auto firstIco = [&](const std::string& dir) -> std::string {
    std::error_code iterError;
    // With the error code, a folder that can't be opened yields an empty loop instead of an
    // exception. The extension test is case-sensitive, and the directory's own order decides which
    // icon comes first.
    for (const auto& entry : fs::directory_iterator(dir, iterError)) {
      if (entry.path().extension() == ".ico") return entry.path().filename().string();
    }
    return {};
  };
  if (std::string name = firstIco(folder); !name.empty()) return folder + name;
  if (std::string name = firstIco(folder + "ui"); !name.empty()) return folder + "ui/" + name;
  return {};
}

bool RunWebViewHost(const std::string& title, const std::string& url, int width, int height) {
  std::string folder = AppDir();
  std::string libraryPath = folder + platform::SharedLibraryFileName("zendri_webview");
  std::error_code ec;
  if (!fs::exists(libraryPath, ec)) return false;
  std::string icon = FindAppIcon(folder);
  auto library = platform::SharedLibrary::Load(libraryPath);
  if (!library) return false;
  using RunFn = int (*)(const char*, const char*, int, int, const char*, const char*);
  // The cast is unchecked, so RunFn must match the export's parameters and return type exactly.
  auto run = reinterpret_cast<RunFn>(library->Symbol("zendri_run_webview2"));
  if (!run) return false;
  platform::EndWindowLoopOnStop();
  // The library object and the strings are locals that outlive this call, so the pointers stay
  // valid while the window runs.
  return run(title.c_str(), url.c_str(), width, height, folder.c_str(), icon.c_str()) == 1;
}

void RunControllerWindow(const std::string& title, const std::string& url) {
  platform::OpenUrl(url);  // a failure is ignored: the open button retries
  platform::ControllerWindowSpec spec;
  spec.caption = title + " \u2014 Engine Running";
  spec.text = title + " local database engine is active at " + url +
              "\r\nKeep this window open while working, or install Microsoft Edge WebView2 Runtime for native "
              "single-window mode.";
  spec.openLabel = "Open Application Window";
  spec.quitLabel = "Save & Quit";
  spec.iconPath = FindAppIcon(AppDir());
  spec.onOpen = [url] { platform::OpenUrl(url); };
  if (platform::RunControllerWindowLoop(spec)) return;
  std::fprintf(stderr, "No desktop display could be opened; the server keeps running at %s\n", url.c_str());
  std::fflush(stderr);
  ServeUntilStopped(url);
}

}  // namespace orvela::app
