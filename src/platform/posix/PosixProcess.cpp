#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/Platform.h"
#include "platform/Process.h"

extern char** environ;

namespace orvela::platform {

namespace {

// Closes a file descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }
  void Reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Owns a started child: unless it has been reaped, the destructor kills its process group and
// waits for it, so no path leaves a zombie or a stray program behind.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  ~Child() {
    if (pid_ > 0) {
      kill(-pid_, SIGKILL);
      int status = 0;
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // True once the child has ended; exitCode then holds its code (128 + signal when killed).
  bool Reaped(bool block, int& exitCode) {
    int status = 0;
    pid_t r;
    do {
      r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r != pid_) return false;
    pid_ = -1;
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return true;
  }
  void KillGroup() const {
    if (pid_ > 0) kill(-pid_, SIGKILL);
  }

 private:
  pid_t pid_;
};

// What a child is started with. It gets the signals a new program has: none blocked, and broken
// pipes, interrupts and stop requests at their defaults, whatever this program does with them;
// flags add to that (its own process group, its own session).
class SpawnSetup {
 public:
  explicit SpawnSetup(short flags) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attr_);
    posix_spawnattr_setflags(&attr_, flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr_, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attr_, &defaults);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

// Starts program (looked up on PATH when it holds no "/"); its process id, or -1 when it could not
// be run.
pid_t Spawn(const SpawnSetup& setup, const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = program.find('/') == std::string::npos
               ? posix_spawnp(&pid, program.c_str(), &setup.actions_, &setup.attr_, argv.data(), environ)
               : posix_spawn(&pid, program.c_str(), &setup.actions_, &setup.attr_, argv.data(), environ);
  return rc == 0 ? pid : -1;
}

// Appends whatever the pipe holds right now; false once the write end is closed everywhere.
bool ReadAvailable(int fd, std::string& out) {
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

}  // namespace

SpawnOutcome SpawnProcess(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs) {
  SpawnOutcome outcome;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return outcome;
  Fd readEnd(fds[0]);
  Fd writeEnd(fds[1]);
  fcntl(readEnd.Get(), F_SETFL, fcntl(readEnd.Get(), F_GETFL) | O_NONBLOCK);

  // Its own process group, so a time-out also ends what the program started.
  SpawnSetup setup(POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&setup.attr_, 0);
  posix_spawn_file_actions_addopen(&setup.actions_, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions_, writeEnd.Get(), 1);
  posix_spawn_file_actions_adddup2(&setup.actions_, writeEnd.Get(), 2);
  pid_t pid = Spawn(setup, program, arguments);
  if (pid <= 0) return outcome;
  outcome.started = true;
  Child child(pid);
  writeEnd.Reset();  // only the child writes now, so end-of-file means every writer is gone

  const auto start = std::chrono::steady_clock::now();
  bool pipeOpen = true;
  // A program closes its output as it ends, a moment before it can be reaped: the first checks
  // after that come quickly, so a short job is not held a whole 25 ms pause.
  useconds_t pause = 500;
  for (;;) {
    if (pipeOpen) pipeOpen = ReadAvailable(readEnd.Get(), outcome.output);
    if (child.Reaped(false, outcome.exitCode)) break;
    if (timeoutMs > 0) {
      auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      if (elapsed.count() > timeoutMs) {
        child.KillGroup();
        int ignored = 0;
        child.Reaped(true, ignored);
        outcome.timedOut = true;
        outcome.exitCode = 1;
        break;
      }
    }
    // Wait up to 25 ms for output; once the pipe is closed, pause (longer each time, up to 25 ms)
    // before checking again.
    if (pipeOpen) {
      pollfd p{readEnd.Get(), POLLIN, 0};
      poll(&p, 1, 25);
    } else {
      usleep(pause);
      pause = std::min<useconds_t>(pause * 2, 25 * 1000);
    }
  }
  // Read the pipe dry once more: what the program printed just before it ended.
  if (pipeOpen) ReadAvailable(readEnd.Get(), outcome.output);
  return outcome;
}

bool StartDetached(const std::string& program, const std::vector<std::string>& arguments) {
  // Spawned, not forked: the program's memory is not copied for a child that only runs another
  // program. A session of its own, so an update installer outlives the program.
  pid_t pid = Spawn(SpawnSetup(POSIX_SPAWN_SETSID), program, arguments);
  if (pid <= 0) return false;
  // Reaped on a thread of its own, so it never stays a zombie; the thread ends with the child, or
  // with the program when the child outlives it.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

bool StartScriptDetached(const std::string& script, const std::vector<std::string>& arguments) {
  std::vector<std::string> shellArguments = {script};
  shellArguments.insert(shellArguments.end(), arguments.begin(), arguments.end());
  return StartDetached("/bin/sh", shellArguments);
}

}  // namespace orvela::platform
