// A private CUPS server for the printing tests, started by tests/messaging/start_cups.sh with one
// queue whose device is a file, and stopped when the object goes. The client library is pointed
// at it through CUPS_SERVER before any server thread starts.
#pragma once
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "TestPaths.h"
#include "support/TempDir.h"

namespace orvela::test {

class CupsServer {
 public:
  static constexpr const char* kQueue = "OrvelaTest";

  // Starts the server; on failure returns nullptr and says why in reason.
  static std::unique_ptr<CupsServer> Start(std::string& reason) {
    auto server = std::unique_ptr<CupsServer>(new CupsServer());
    // Short socket paths: a Unix socket path may not exceed 107 bytes.
    char pattern[] = "/tmp/orvcups-XXXXXX";
    if (!mkdtemp(pattern)) {
      reason = "no temporary folder for cupsd";
      return nullptr;
    }
    server->dir_ = pattern;
    std::string command = "bash '" + std::string(ORVELA_SOURCE_DIR) + "/tests/messaging/start_cups.sh' '" +
                          server->dir_ + "' " + kQueue + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
      reason = "could not run start_cups.sh";
      return nullptr;
    }
    std::string output;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    int status = pclose(pipe);
    std::istringstream words(output);
    if (status != 0 || !(words >> server->pid_ >> server->socket_ >> server->outFile_)) {
      reason = "cupsd could not start: " + output;
      server->pid_ = 0;
      return nullptr;
    }
    setenv("CUPS_SERVER", server->socket_.c_str(), 1);
    return server;
  }

  ~CupsServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      for (int i = 0; i < 100 && kill(pid_, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    unsetenv("CUPS_SERVER");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // What the queue's device file holds once a job has been written to it (waits up to 20 s).
  std::string WaitForOutput(size_t minimumBytes = 1) const {
    for (int i = 0; i < 400; ++i) {
      std::string bytes = ReadFile(outFile_);
      if (bytes.size() >= minimumBytes) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return ReadFile(outFile_);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
  }

  const std::string& OutFile() const { return outFile_; }

 private:
  CupsServer() = default;
  std::string dir_;
  pid_t pid_ = 0;
  std::string socket_;
  std::string outFile_;
};

}  // namespace orvela::test
