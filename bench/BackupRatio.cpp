// A backup against its reference, side by side, over grown ledgers of 5,000, 50,000 and 200,000
// receipts (500 members). The backup is the whole run a treasurer starts: snapshot, archive
// document, encryption, MAC and the archive written to the backups folder. The reference is the
// least any encrypted backup of the same ledger must do: SQLite's online backup to a file, one
// AES-256-CTR pass and one HMAC-SHA-256 over that file, and the result written the same way.
// Each side runs in a worker process of its own, so neither finds memory the other freed: on a
// machine where fresh memory is dear, a shared heap moved time from one side to the other.
//   orvela_backup_bench [--against OTHER] [runs per size, default 7] [receipt counts...]
// --against runs the program's backup of another build of this benchmark as a third side, in
// turn with the other two, and prints its time beside: an A/B comparison under the same noise.
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchLedger.h"
#include "backup/BackupRun.h"
#include "backup/SafeFiles.h"
#include "base/Files.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"

namespace orvela::bench {
namespace {

constexpr int kMembers = 500;

double MillisecondsOf(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::string AesCtr(const std::string& plain) {
  unsigned char key[32];
  unsigned char iv[16];
  RAND_bytes(key, sizeof key);
  RAND_bytes(iv, sizeof iv);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  std::string out(plain.size(), '\0');
  int length = 0;
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ctr(), nullptr, key, iv) != 1 ||
      EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                        reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size())) != 1)
    throw std::runtime_error("the reference's AES pass failed");
  return out;
}

// SQLite's online backup into a work file, read back as bytes: the usual way to copy a database
// that is open elsewhere. (The program copies the pages in memory instead; the reference keeps the
// usual way.)
std::string OnlineBackup(const std::string& databasePath, const std::string& folder) {
  std::string copyPath = folder + "reference.sqlite3";
  sqlite3* source = nullptr;
  sqlite3* destination = nullptr;
  bool done = false;
  if (sqlite3_open_v2(databasePath.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_open(copyPath.c_str(), &destination) == SQLITE_OK) {
    if (sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main")) {
      done = sqlite3_backup_step(backup, -1) == SQLITE_DONE;
      sqlite3_backup_finish(backup);
    }
  }
  sqlite3_close_v2(destination);
  sqlite3_close_v2(source);
  std::optional<std::string> bytes = done ? ReadWholeFile(copyPath) : std::nullopt;
  std::filesystem::remove(copyPath);
  if (!bytes) throw std::runtime_error("the reference's snapshot cannot be taken");
  return *bytes;
}

// The online backup, one AES pass, one HMAC, the sealed file written.
void ReferenceBackup(const std::string& databasePath, const std::string& folder) {
  std::string sealed = AesCtr(OnlineBackup(databasePath, folder));
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int macLength = 0;
  const char macKey[] = "reference-mac-key-32-bytes-long!";
  HMAC(EVP_sha256(), macKey, 32, reinterpret_cast<const unsigned char*>(sealed.data()), sealed.size(), mac, &macLength);
  sealed.append(reinterpret_cast<const char*>(mac), macLength);
  if (!backup::WriteFileSafely(folder + "reference.sealed", sealed))
    throw std::runtime_error("the reference's sealed file cannot be written");
}

void ProgramBackup(const SuiteContext& context, SettingsFiles& files) {
  backup::RunBackupRequest request;
  request.passphrase = "Harambee2025";
  backup::BackupReply reply = backup::RunBackup(context, files, request);
  if (!reply.result) throw std::runtime_error("the backup failed: " + reply.result.message);
  // Archives of one second would replace one another; each run leaves none behind.
  std::filesystem::remove(reply.body["localPath"].get<std::string>());
}

// One side's runs, each asked for by a line on standard input and answered with its milliseconds.
int ServeSide(const std::string& side, const std::string& programFolder) {
  SuiteContext context("orvela-vinto", "Orvela Vinto", programFolder, 18945);
  SettingsFiles files;
  std::string work = programFolder + "reference/";
  std::filesystem::create_directories(work);
  std::function<void()> run = [&] { ProgramBackup(context, files); };
  if (side == "reference") run = [&] { ReferenceBackup(context.LedgerDbPath(), work); };
  std::string line;
  while (std::getline(std::cin, line)) {
    std::printf("%.4f\n", MillisecondsOf(run));
    std::fflush(stdout);
  }
  return 0;
}

// A side's worker process, started from this same program.
class SideWorker {
 public:
  SideWorker(const std::string& side, const std::string& programFolder, std::string binary = {}) {
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("no pipe for the " + side + " worker");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
      if (binary.empty()) binary = std::filesystem::read_symlink("/proc/self/exe").string();
      execl(binary.c_str(), binary.c_str(), "--side", side.c_str(), programFolder.c_str(), nullptr);
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    ask_ = toChild[1];
    answers_ = fdopen(fromChild[0], "r");
    if (pid_ < 0 || !answers_) throw std::runtime_error("the " + side + " worker could not be started");
  }
  ~SideWorker() {
    close(ask_);
    std::fclose(answers_);
    waitpid(pid_, nullptr, 0);
  }
  SideWorker(const SideWorker&) = delete;
  SideWorker& operator=(const SideWorker&) = delete;

  double Run() {
    double ms = 0;
    if (write(ask_, "run\n", 4) != 4 || std::fscanf(answers_, "%lf", &ms) != 1)
      throw std::runtime_error("a worker failed its run");
    return ms;
  }

 private:
  pid_t pid_ = -1;
  int ask_ = -1;
  FILE* answers_ = nullptr;
};

void MeasureAt(int receipts, int runs, const std::string& against) {
  BenchLedger ledger;
  ledger.AddMembers(kMembers);
  ledger.AddReceipts(receipts, kMembers);
  ledger.AddRecords();
  SideWorker referenceSide("reference", ledger.Dir());
  SideWorker programSide("program", ledger.Dir());
  std::unique_ptr<SideWorker> otherSide;
  if (!against.empty()) otherSide = std::make_unique<SideWorker>("program", ledger.Dir(), against);

  std::vector<double> reference;
  std::vector<double> program;
  std::vector<double> other;
  for (int run = 0; run < runs; ++run) {  // in turn, so a busy moment falls on every side
    reference.push_back(referenceSide.Run());
    program.push_back(programSide.Run());
    if (otherSide) other.push_back(otherSide->Run());
  }
  // The sealed reference is the ledger's snapshot and a 32-byte MAC.
  std::string sealed = ledger.Dir() + "reference/reference.sealed";
  double megabytes = static_cast<double>(std::filesystem::file_size(sealed) - 32) / (1024.0 * 1024.0);
  double ref = Median(reference);
  double ours = Median(program);
  std::printf("%8d receipts  %6.1f MiB ledger  reference %8.1f ms  backup %8.1f ms  ratio %.2f\n", receipts, megabytes,
              ref, ours, ours / ref);
  if (otherSide)
    std::printf("%8s           the other build's backup %8.1f ms  ratio %.2f\n", "", Median(other), Median(other) / ref);
  std::fflush(stdout);
}

}  // namespace
}  // namespace orvela::bench

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--side") try {
      return orvela::bench::ServeSide(argv[2], argv[3]);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
  std::string against;
  int first = 1;
  if (argc > 2 && std::string(argv[1]) == "--against") {
    against = argv[2];
    first = 3;
  }
  int runs = argc > first ? std::atoi(argv[first]) : 7;
  std::vector<int> sizes;
  for (int i = first + 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {5000, 50000, 200000};
  if (runs < 1) {
    std::fprintf(stderr, "usage: %s [--against OTHER] [runs per size] [receipt counts...]\n", argv[0]);
    return 2;
  }
  std::printf("Backup against its reference (medians of %d alternated runs)\n", runs);
  try {
    for (int receipts : sizes) orvela::bench::MeasureAt(receipts, runs, against);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
