// The real program, copied into a temporary program folder and started as a process of its own
// with chosen switches and environment: for what only the whole program shows (starting without
// a display, a second copy, stopping on a signal). Its output goes to a file the test reads.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TestPaths.h"
#include "support/TempDir.h"

namespace orvela::test {

// A program folder holding a copy of the built program (and its desktop modules when built).
class ProgramFolder {
 public:
  enum class WebView { kWhenBuilt, kLeftOut };
  explicit ProgramFolder(WebView webView = WebView::kWhenBuilt) {
    namespace fs = std::filesystem;
    fs::copy_file(fs::path(ORVELA_BINARY_DIR) / "orvela-vinto", dir_.Path() / "orvela-vinto");
    for (const char* library : {"libzendri_webview.so", "liborvela_controller_window.so"}) {
      fs::path built = fs::path(ORVELA_BINARY_DIR) / library;
      bool wanted = webView == WebView::kWhenBuilt || std::string(library) != "libzendri_webview.so";
      if (wanted && fs::exists(built)) fs::copy_file(built, dir_.Path() / library);
    }
  }
  std::string Program() const { return (dir_.Path() / "orvela-vinto").string(); }
  std::string Dir() const { return dir_.Dir(); }
  const TempDir& Temp() const { return dir_; }

 private:
  TempDir dir_;
};

class ProgramProcess {
 public:
  // Starts the program with the arguments; unset names the environment variables it must not see.
  ProgramProcess(const ProgramFolder& folder, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& unset = {})
      : output_(folder.Dir() + "output-" + std::to_string(counter_++) + ".txt") {
    pid_ = fork();
    if (pid_ == 0) {
      int fd = open(output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, 1);
      dup2(fd, 2);
      for (const std::string& name : unset) unsetenv(name.c_str());
      // The program's outside services must never be the real ones.
      setenv("ZENDRI_API_BASE", "http://127.0.0.1:9", 1);
      setenv("ZENDRI_MSPACE_URL", "http://127.0.0.1:9", 1);
      std::vector<std::string> all = {folder.Program()};
      all.insert(all.end(), arguments.begin(), arguments.end());
      std::vector<char*> argv;
      for (std::string& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~ProgramProcess() {
    if (pid_ > 0 && !exit_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  void Signal(int signal) { kill(pid_, signal); }

  // The exit code once the program has ended (128 + signal when a signal ended it); nullopt when
  // it still runs after waitMs.
  std::optional<int> WaitForExit(int waitMs) {
    for (int waited = 0; !exit_ && waited <= waitMs; waited += 50) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return exit_;
  }
  bool Running() { return !WaitForExit(0).has_value(); }

  // The files the running program has mapped (/proc/<pid>/maps): the libraries it has loaded.
  std::string MappedFiles() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/maps");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string Output() const {
    std::ifstream in(output_);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  static inline int counter_ = 0;
  std::string output_;
  pid_t pid_ = -1;
  std::optional<int> exit_;
};

// GET /api/state on 127.0.0.1:port; the status, or 0 when nothing answered.
inline int StateStatus(uint16_t port) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(1, 0);
  auto res = client.Get("/api/state");
  return res ? res->status : 0;
}

// Waits until the program answers on the port (at most waitMs); true when it did.
inline bool WaitUntilServing(uint16_t port, int waitMs) {
  for (int waited = 0; waited <= waitMs; waited += 100) {
    if (StateStatus(port) == 200) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

}  // namespace orvela::test
