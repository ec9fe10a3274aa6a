// The controller window lives in a module of its own beside the executable, loaded the first time
// the window is shown: a program that never shows it (headless, or with its own web view) never
// maps the desktop libraries, and starts sooner in less memory.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/Platform.h"
#include "platform/posix/PosixStopPipe.h"

namespace orvela::platform {

namespace {

const char kModuleName[] = "liborvela_controller_window.so";
const char kEntryPoint[] = "orvela_run_controller_window";
const char kStopEntryPoint[] = "orvela_end_window_loop_on_stop";
using StopEntry = void (*)(int stopFd);

// The module, or null when it is not beside the executable (a build without a desktop) or could
// not be loaded (most often the desktop libraries are not installed on this machine).
std::unique_ptr<SharedLibrary> LoadWindowModule() {
  std::filesystem::path path = std::filesystem::path(ExecutablePath()).parent_path() / kModuleName;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return nullptr;
  auto module = SharedLibrary::Load(path.string());
  if (!module) std::fprintf(stderr, "The controller window module %s could not be loaded.\n", path.string().c_str());
  return module;
}

// The module stays mapped once loaded, so the watch it leaves behind outlives this handle.
void WatchForStop(SharedLibrary& module) {
  auto watch = reinterpret_cast<StopEntry>(module.Symbol(kStopEntryPoint));
  if (watch) watch(posix::StopPipeReadEnd());
}

}  // namespace

bool RunControllerWindowLoop(const ControllerWindowSpec& spec) {
  auto module = LoadWindowModule();
  if (!module) return false;
  auto run = reinterpret_cast<ControllerWindowEntry>(module->Symbol(kEntryPoint));
  if (!run) return false;
  WatchForStop(*module);
  return run(&spec) == 1;
}

void EndWindowLoopOnStop() {
  if (auto module = LoadWindowModule()) WatchForStop(*module);
}

}  // namespace orvela::platform
