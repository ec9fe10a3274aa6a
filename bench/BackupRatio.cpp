// A backup against its reference, side by side, over grown ledgers of 5,000, 50,000 and 200,000
// receipts (500 members). The backup is the whole run a treasurer starts: snapshot, archive
// document, encryption, MAC and the archive written to the backups folder. The reference is the
// least any encrypted backup of the same ledger must do: SQLite's online backup to a file, one
// AES-256-CTR pass and one HMAC-SHA-256 over that file, and the result written the same way.
//   orvela_backup_bench [runs per size, default 7] [receipt counts...]
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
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

void MeasureAt(int receipts, int runs) {
  BenchLedger ledger;
  ledger.AddMembers(kMembers);
  ledger.AddReceipts(receipts, kMembers);
  ledger.AddRecords();
  SuiteContext context("orvela-vinto", "Orvela Vinto", ledger.Dir(), 18945);
  SettingsFiles files;
  std::string work = ledger.Dir() + "reference/";
  std::filesystem::create_directories(work);

  std::vector<double> reference;
  std::vector<double> program;
  for (int run = 0; run < runs; ++run) {  // alternated, so a busy moment falls on both
    reference.push_back(MillisecondsOf([&] { ReferenceBackup(context.LedgerDbPath(), work); }));
    program.push_back(MillisecondsOf([&] { ProgramBackup(context, files); }));
  }
  // The sealed reference is the ledger's snapshot and a 32-byte MAC.
  double megabytes = static_cast<double>(std::filesystem::file_size(work + "reference.sealed") - 32) / (1024.0 * 1024.0);
  double ref = Median(reference);
  double ours = Median(program);
  std::printf("%8d receipts  %6.1f MiB ledger  reference %8.1f ms  backup %8.1f ms  ratio %.2f\n", receipts, megabytes,
              ref, ours, ours / ref);
  std::fflush(stdout);
}

}  // namespace
}  // namespace orvela::bench

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 7;
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {5000, 50000, 200000};
  if (runs < 1) {
    std::fprintf(stderr, "usage: %s [runs per size] [receipt counts...]\n", argv[0]);
    return 2;
  }
  std::printf("Backup against its reference (medians of %d alternated runs)\n", runs);
  try {
    for (int receipts : sizes) orvela::bench::MeasureAt(receipts, runs);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
