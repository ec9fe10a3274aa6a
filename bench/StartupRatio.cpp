// Start-up against a bare server, side by side: the time from starting the process to its first
// answer to GET /api/state, and its resident memory after two seconds idle, for the headless
// program and for orvela_bare_server (a cpp-httplib server over one SQLite file), both on a
// program folder laid out by a first start; the runs alternate so a busy moment falls on both.
//   orvela_startup_bench <build folder> [runs, default 15]
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace orvela::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Sample {
  double startMs = 0;
  double idleMiB = 0;
};

// A port nothing listens on: bound to port 0, read back, and closed again.
uint16_t FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
               getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  if (fd >= 0) close(fd);
  if (!bound) throw std::runtime_error("no free port");
  return ntohs(address.sin_port);
}

bool Answers(uint16_t port) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(0, 200000);
  auto res = client.Get("/api/state");
  return res && res->status == 200;
}

double ResidentMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  throw std::runtime_error("no VmRSS for the process");
}

pid_t Start(const std::vector<std::string>& command, const std::string& log) {
  pid_t pid = fork();
  if (pid == 0) {
    FILE* out = std::freopen(log.c_str(), "w", stdout);
    if (out) dup2(fileno(stdout), 2);
    setenv("ZENDRI_API_BASE", "http://127.0.0.1:9", 1);  // never the real outside services
    setenv("ZENDRI_MSPACE_URL", "http://127.0.0.1:9", 1);
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

Sample Measure(const std::vector<std::string>& command, uint16_t port, const std::string& log) {
  Sample sample;
  auto start = Clock::now();
  pid_t pid = Start(command, log);
  while (!Answers(port)) {
    if (std::chrono::duration<double>(Clock::now() - start).count() > 30) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      throw std::runtime_error("no answer within 30 s from " + command[0] + " (see " + log + ")");
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  sample.startMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  sample.idleMiB = ResidentMiB(pid);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return sample;
}

// A program folder as an installation lays it out: the program, its modules and its interface.
void LayOutProgram(const fs::path& build, const fs::path& folder) {
  fs::create_directories(folder);
  for (const char* file : {"orvela-vinto", "liborvela_controller_window.so", "libzendri_webview.so"})
    if (fs::exists(build / file)) fs::copy_file(build / file, folder / file, fs::copy_options::overwrite_existing);
  fs::copy(build / "ui", folder / "ui", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

void Run(const fs::path& build, int runs) {
  std::random_device rd;
  fs::path folder = fs::temp_directory_path() / ("orvela-startup-bench-" + std::to_string(rd()));
  LayOutProgram(build, folder);
  std::vector<std::string> program = {(folder / "orvela-vinto").string(), "--headless", "--port", ""};
  std::vector<std::string> bare = {(build / "bench" / "orvela_bare_server").string(), "",
                                   (folder / "bare.sqlite3").string()};
  // A treasurer starts the program on the ledger of yesterday: the first start, which lays the
  // ledger out, is not counted.
  auto measure = [&](std::vector<std::string>& command, size_t portArgument, const char* log) {
    uint16_t port = FreePort();
    command[portArgument] = std::to_string(port);
    return Measure(command, port, (folder / log).string());
  };
  measure(program, 3, "output.txt");
  measure(bare, 1, "bare-output.txt");
  std::vector<double> programStart, bareStart, programMiB, bareMiB;
  for (int run = 0; run < runs; ++run) {
    Sample ours = measure(program, 3, "output.txt");
    Sample reference = measure(bare, 1, "bare-output.txt");
    programStart.push_back(ours.startMs);
    programMiB.push_back(ours.idleMiB);
    bareStart.push_back(reference.startMs);
    bareMiB.push_back(reference.idleMiB);
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  double ps = Median(programStart), bs = Median(bareStart), pm = Median(programMiB), bm = Median(bareMiB);
  std::printf("Headless start-up against a bare server (medians of %d alternated runs)\n", runs);
  std::printf("  start to first answer  program %7.1f ms  bare %7.1f ms  ratio %.2f\n", ps, bs, ps / bs);
  std::printf("  memory after 2 s idle  program %7.1f MiB bare %7.1f MiB ratio %.2f\n", pm, bm, pm / bm);
}

}  // namespace
}  // namespace orvela::bench

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s <build folder> [runs]\n", argv[0]);
    return 2;
  }
  int runs = argc == 3 ? std::atoi(argv[2]) : 15;
  try {
    orvela::bench::Run(std::filesystem::absolute(argv[1]), std::max(runs, 1));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
