// The controller window lives in a module of its own beside the executable, loaded the first time
// the window is shown: a program that never shows it (headless, or with its own web view) never
// maps the desktop libraries, and starts sooner in less memory.
#include <cstdio>
#include <filesystem>

#include "platform/Platform.h"

namespace orvela::platform {

namespace {
const char kModuleName[] = "liborvela_controller_window.so";
const char kEntryPoint[] = "orvela_run_controller_window";
}  // namespace

bool RunControllerWindowLoop(const ControllerWindowSpec& spec) {
  std::filesystem::path path = std::filesystem::path(ExecutablePath()).parent_path() / kModuleName;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;  // a build without a desktop
  auto module = SharedLibrary::Load(path.string());
  auto run = module ? reinterpret_cast<ControllerWindowEntry>(module->Symbol(kEntryPoint)) : nullptr;
  if (!run) {
    // Most often the desktop libraries are not installed on this machine.
    std::fprintf(stderr, "The controller window module %s could not be loaded.\n", path.string().c_str());
    return false;
  }
  return run(&spec) == 1;
}

}  // namespace orvela::platform
