// Stop requests by signal: the handler only writes the signal's number into a pipe (all a signal
// handler may safely do), and the waiting thread reads it and does the orderly shutdown itself.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/Platform.h"
#include "platform/posix/PosixStopPipe.h"

namespace orvela::platform {

namespace {

int g_stopPipe[2] = {-1, -1};

void OnStopSignal(int signal) {
  int saved = errno;
  unsigned char number = static_cast<unsigned char>(signal);
  ssize_t written = write(g_stopPipe[1], &number, 1);
  (void)written;  // a full pipe already holds a stop request
  errno = saved;
}

}  // namespace

void PrepareStopSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (pipe2(g_stopPipe, O_CLOEXEC) != 0) return;
    fcntl(g_stopPipe[1], F_SETFL, O_NONBLOCK);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
  });
}

int WaitForStopSignal() {
  PrepareStopSignals();
  // Without the pipe the handlers were never installed: the signal ends the process as before.
  while (g_stopPipe[0] < 0) pause();
  for (;;) {
    unsigned char number = 0;
    ssize_t got = read(g_stopPipe[0], &number, 1);
    if (got == 1) return number;
    if (got < 0 && errno == EINTR) continue;
    return SIGTERM;
  }
}

int posix::StopPipeReadEnd() {
  PrepareStopSignals();
  return g_stopPipe[0];
}

void RequestStop() {
  PrepareStopSignals();
  OnStopSignal(SIGTERM);
}

long ProcessId() { return static_cast<long>(getpid()); }

}  // namespace orvela::platform
