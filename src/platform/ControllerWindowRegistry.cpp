#include <atomic>

#include "platform/Platform.h"

namespace orvela::platform {

namespace {
std::atomic<ControllerWindowRunner> g_runner{nullptr};
}

void SetControllerWindowRunner(ControllerWindowRunner runner) { g_runner = runner; }

bool RunControllerWindowLoop(const ControllerWindowSpec& spec) {
  ControllerWindowRunner runner = g_runner;
  return runner != nullptr && runner(spec);
}

}  // namespace orvela::platform
