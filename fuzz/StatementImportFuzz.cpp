// Any bytes imported as a statement into one ledger kept for the whole run: whatever the file
// holds, every line counted as matched becomes exactly one receipt and every parked line exactly
// one suspense row.
#include <fstream>

#include "FuzzInput.h"
#include "FuzzLedger.h"

namespace {

// Two members the import can find by phone or by member code in the account reference.
orvela::fuzz::FuzzLedger& Ledger() {
  static orvela::fuzz::FuzzLedger ledger("import");
  static bool seeded = false;
  if (!seeded) {
    seeded = true;
    int64_t group = ledger.Store().EnsureDefaultGroup();
    for (const char* phone : {"0712345678", "0722000111"}) {
      auto added = ledger.Store().AddMember(std::string("Member ") + phone, phone, group, "Member");
      orvela::fuzz::Require(static_cast<bool>(added), "the seed member is added", added.Message());
    }
  }
  return ledger;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvela::fuzz::FuzzLedger& ledger = Ledger();
  std::string path = ledger.AppDir() + "statement.csv";
  {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  int64_t receipts = ledger.Count("receipts");
  int64_t suspense = ledger.Count("mpesa_suspense");
  auto imported = ledger.Store().ImportStatement(path);
  orvela::fuzz::Require(imported || !imported.Message().empty(), "a failed import says why");
  int matched = imported.value.matched;
  int parked = imported.value.suspense;
  orvela::fuzz::Require(ledger.Count("receipts") - receipts == matched, "one receipt per matched line",
                        std::to_string(matched));
  orvela::fuzz::Require(ledger.Count("mpesa_suspense") - suspense == parked, "one suspense row per parked line",
                        std::to_string(parked));
  return 0;
}
