// Writes a grown ledger into a program folder, for measuring the real server with wrk:
//   orvela_bench_ledger <program folder> <members> <receipts>
#include <cstdio>
#include <cstdlib>

#include "BenchLedger.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <program folder> <members> <receipts>\n", argv[0]);
    return 2;
  }
  int members = std::atoi(argv[2]);
  int receipts = std::atoi(argv[3]);
  if (members < 1 || receipts < 0) {
    std::fprintf(stderr, "members must be 1 or more and receipts 0 or more\n");
    return 2;
  }
  orvela::bench::BenchLedger ledger(argv[1], true);
  ledger.AddMembers(members);
  ledger.AddReceipts(receipts, members);
  ledger.AddRecords();
  std::printf("%d members and %d receipts in %sdata/orvela_vinto.sqlite3\n", members, receipts, ledger.Dir().c_str());
  return 0;
}
