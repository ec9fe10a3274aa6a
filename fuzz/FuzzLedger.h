// One ledger in a temporary program folder, kept for a whole fuzzing run and removed at its end.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ledger/OrvelaDB.h"

namespace orvela::fuzz {

// Keeps a real ledger database in a temporary folder whose name carries the process id, so
// parallel runs stay apart. The constructor makes the folder before opening the store in it, and
// the destructor undoes both in reverse.
class FuzzLedger {
 public:
  explicit FuzzLedger(const std::string& name)
      : dir_(std::filesystem::temp_directory_path() / ("orvela-fuzz-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
    store_ = std::make_unique<OrvelaDB>(AppDir() + "data/orvela_vinto.sqlite3");
  }
  ~FuzzLedger() {
    // Closes the database before its folder goes; the error code keeps a failed removal from
    // throwing out of the destructor.
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  FuzzLedger(const FuzzLedger&) = delete;
  FuzzLedger& operator=(const FuzzLedger&) = delete;

  OrvelaDB& Store() { return *store_; }
  std::string AppDir() const { return dir_.string() + "/"; }
  // The table name is pasted into the SQL, so pass only fixed names.
  int64_t Count(const char* table) {
    auto q = store_->OpenQuery(std::string("SELECT COUNT(*) AS n FROM ") + table + ";");
    return q->Int("n");
  }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<OrvelaDB> store_;
};

}  // namespace orvela::fuzz
