// A private X display for a test that must show a real window: Xvfb on the first free display
// number, ended with the test. Available() is false when Xvfb is not installed or did not start.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace orvela::test {

class XvfbDisplay {
 public:
  XvfbDisplay() {
    namespace fs = std::filesystem;
    for (int number = 91; number < 140 && pid_ <= 0; ++number) {
      std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
      if (fs::exists(socket) || fs::exists("/tmp/.X" + std::to_string(number) + "-lock")) continue;
      Start(number);
      for (int waited = 0; waited < 10000 && !fs::exists(socket); waited += 50) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {  // lost a race for the number, or no Xvfb
          pid_ = -1;
          break;
        }
      }
      if (pid_ > 0 && fs::exists(socket)) name_ = ":" + std::to_string(number);
    }
  }
  ~XvfbDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  XvfbDisplay(const XvfbDisplay &) = delete;
  XvfbDisplay &operator=(const XvfbDisplay &) = delete;

  bool Available() const { return !name_.empty(); }
  const std::string& Name() const { return name_; }  // the DISPLAY value

 private:
  void Start(int number) {
    pid_ = fork();
    if (pid_ != 0) return;
    std::string display = ":" + std::to_string(number);
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    execlp("Xvfb", "Xvfb", display.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24",
           static_cast<char *>(nullptr));
    _exit(127);
  }

  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace orvela::test
