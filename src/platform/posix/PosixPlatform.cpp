#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/Platform.h"

extern char** environ;

namespace orvela::platform {

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<size_t>(n));
}

char PathSeparator() { return '/'; }

std::optional<std::string> GetEnvNoCase(const std::string& name) {
  for (char** env = environ; env && *env; ++env) {
    const char* entry = *env;
    const char* eq = std::strchr(entry, '=');
    if (!eq || static_cast<size_t>(eq - entry) != name.size()) continue;
    if (strncasecmp(entry, name.c_str(), name.size()) == 0) return std::string(eq + 1);
  }
  return std::nullopt;
}

bool IsLocalPortOpen(uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool open = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return open;
}

void CloseSocket(int socket) { close(socket); }

void SleepMs(unsigned milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

bool SetCurrentDirectory(const std::string& folder) { return chdir(folder.c_str()) == 0; }

bool OpenUrl(const std::string& url) { return StartDetached("xdg-open", {url}); }

std::string HostName() {
  if (const char* h = std::getenv("HOSTNAME"); h && *h) return h;
  char buffer[256] = {};
  if (gethostname(buffer, sizeof buffer - 1) == 0) return buffer;
  return {};
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home ? home : "";
}

namespace {

// How far behind a background thread runs: the scheduler then gives a normal thread about three
// times its share of a core and lets a normal thread that wakes take the core sooner. A larger
// step would also leave a dashboard read far behind every other program on the computer.
constexpr int kBackgroundNiceStep = 5;

}  // namespace

// On Linux a priority set for a thread id is that thread's alone.
BackgroundPriority::BackgroundPriority() {
  const id_t self = static_cast<id_t>(gettid());
  errno = 0;
  saved_ = getpriority(PRIO_PROCESS, self);
  if (errno != 0) return;
  lowered_ = setpriority(PRIO_PROCESS, self, std::min(saved_ + kBackgroundNiceStep, 19)) == 0;
}

BackgroundPriority::~BackgroundPriority() {
  // Refused without CAP_SYS_NICE; the thread then ends behind, as Platform.h says.
  if (lowered_) (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), saved_);
}

std::string SharedLibraryFileName(const std::string& stem) { return "lib" + stem + ".so"; }

std::unique_ptr<SharedLibrary> SharedLibrary::Open(const std::string& path, bool releasable) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | (releasable ? 0 : RTLD_NODELETE));
  if (!handle) return nullptr;
  return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle, releasable));
}

// A library opened with RTLD_NODELETE stays mapped whatever dlclose does; only the reference goes.
SharedLibrary::~SharedLibrary() {
  if (handle_) dlclose(handle_);
}

void* SharedLibrary::Symbol(const char* name) const { return dlsym(handle_, name); }

}  // namespace orvela::platform
