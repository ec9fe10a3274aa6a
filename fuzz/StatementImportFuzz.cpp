// Any bytes imported as a statement into one ledger kept for the whole run: whatever the file
// holds, every line counted as matched becomes exactly one receipt and every parked line exactly
// one suspense row.
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "FuzzInput.h"
#include "ledger/OrvelaDB.h"

namespace {

struct Ledger {
  std::filesystem::path dir;
  std::unique_ptr<orvela::TOrvelaDB> store;

  Ledger() {
    dir = std::filesystem::temp_directory_path() / ("orvela-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    store = std::make_unique<orvela::TOrvelaDB>((dir / "data" / "orvela_vinto.sqlite3").string());
    std::string error, code;
    int64_t group = store->EnsureDefaultGroup();
    // Two members the import can find by phone or by member code in the account reference.
    for (const char* phone : {"0712345678", "0722000111"})
      store->AddMember(std::string("Member ") + phone, phone, group, "Member", code, error);
  }
  ~Ledger() {
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  int64_t Count(const char* table) {
    auto q = store->OpenQuery(std::string("SELECT COUNT(*) AS n FROM ") + table + ";");
    return q->Int("n");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Ledger ledger;
  std::string path = (ledger.dir / "statement.csv").string();
  {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  int64_t receipts = ledger.Count("receipts");
  int64_t suspense = ledger.Count("mpesa_suspense");
  int matched = 0, parked = 0, dupes = 0;
  std::string error;
  bool ok = ledger.store->ImportStatement(path, matched, parked, dupes, error);
  orvela::fuzz::Require(ok || !error.empty(), "a failed import says why");
  orvela::fuzz::Require(ledger.Count("receipts") - receipts == matched, "one receipt per matched line",
                        std::to_string(matched));
  orvela::fuzz::Require(ledger.Count("mpesa_suspense") - suspense == parked, "one suspense row per parked line",
                        std::to_string(parked));
  return 0;
}
