/*
 * Keeps the window module's two functions in atomics, so one thread may register them while
 * another calls them.
 */
#include <atomic>

#include "platform/Platform.h"

namespace orvela::platform {

namespace {
std::atomic<ControllerWindowRunner> g_runner{nullptr};
std::atomic<WindowLoopStopper> g_stopper{nullptr};
}

void SetControllerWindowRunner(ControllerWindowRunner runner) { g_runner = runner; }

bool RunControllerWindowLoop(const ControllerWindowSpec& spec) {
  // Copied once so that the null test and the call see the same pointer.
  ControllerWindowRunner runner = g_runner;
  return runner != nullptr && runner(spec);
}

void SetWindowLoopStopper(WindowLoopStopper stopper) { g_stopper = stopper; }

void EndWindowLoopOnStop() {
  if (WindowLoopStopper stopper = g_stopper) stopper();
}

}  // namespace orvela::platform
