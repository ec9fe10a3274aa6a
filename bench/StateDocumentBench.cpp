// "/api/state" over a grown ledger: 500 members, and receipts from 5,000 up to 50,000, so the
// reported complexity shows how the document's cost follows the number of receipts.
#include <benchmark/benchmark.h>

#include <map>

#include "BenchLedger.h"
#include "api/StateDocument.h"

namespace orvela::bench {
namespace {

constexpr int kMembers = 500;

BenchLedger& LedgerWith(int receipts) {
  static std::map<int, std::unique_ptr<BenchLedger>> ledgers;
  auto& slot = ledgers[receipts];
  if (!slot) {
    slot = std::make_unique<BenchLedger>();
    slot->AddMembers(kMembers);
    slot->AddReceipts(receipts, kMembers);
    slot->AddRecords();
  }
  return *slot;
}

void BM_StateDocument(benchmark::State& state) {
  int receipts = static_cast<int>(state.range(0));
  OrvelaDB& store = LedgerWith(receipts).Store();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string json = api::BuildStateJson(store);
    bytes = json.size();
    benchmark::DoNotOptimize(json);
  }
  state.SetComplexityN(receipts);
  state.counters["docBytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StateDocument)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity();

}  // namespace
}  // namespace orvela::bench
