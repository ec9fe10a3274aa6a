// Stop requests from the console (Ctrl+C, Ctrl+Break, the window closing, log-off, shut-down): the
// handler only sets an event and the waiting thread does the orderly shutdown itself.
#include <windows.h>

#include <csignal>
#include <mutex>

#include "platform/Platform.h"
#include "platform/windows/WindowsStopEvent.h"

namespace orvela::platform {

namespace {

HANDLE g_stopEvent = nullptr;  // lives as long as the process
int g_stopNumber = SIGTERM;

BOOL WINAPI OnConsoleControl(DWORD event) {
  g_stopNumber = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
  SetEvent(g_stopEvent);
  return TRUE;
}

}  // namespace

void PrepareStopSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    g_stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (g_stopEvent) SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  });
}

int WaitForStopSignal() {
  PrepareStopSignals();
  // Without the event the handler was never installed: the system's default ends the process.
  if (!g_stopEvent) Sleep(INFINITE);
  WaitForSingleObject(g_stopEvent, INFINITE);
  return g_stopNumber;
}

void RequestStop() {
  PrepareStopSignals();
  g_stopNumber = SIGTERM;
  if (g_stopEvent) SetEvent(g_stopEvent);
}

namespace windows {

HANDLE StopEvent() {
  PrepareStopSignals();
  return g_stopEvent;
}

}  // namespace windows

long ProcessId() { return static_cast<long>(GetCurrentProcessId()); }

}  // namespace orvela::platform
